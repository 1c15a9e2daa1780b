// SPDX-License-Identifier: GPL-2.0-or-later
// "Drucker-Setup": the chosen printer becomes the user's CUPS default through
// lpoptions (a stand-in script on PATH here), a chosen PDF file this run's target.

#include "support_setup.h"

#include "printersetup.h"
#include "printertarget.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

class TestPrinterSetup : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QTemporaryDir m_bin;
    QByteArray m_path;

    QString logPath() const { return m_bin.filePath("calls.log"); }
    // One entry per argument, as the script writes one line for each. A missing log gives an empty
    // list, which the tests read as "the program never ran". The log grows with every call until
    // init() removes it.
    QStringList loggedArgs() const
    {
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        // The final line break leaves an empty piece after the split, which is no argument.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

private slots:
    void initTestCase()
    {
        setupTestEnvironment(m_dir);
        QVERIFY(m_bin.isValid());
        QFile script(m_bin.filePath("lpoptions"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // "$@" passes the arguments on unsplit, so a name with spaces stays one line in the log.
        // With FAKE_LPOPTIONS_FAIL set, the script still logs the call, then complains on stderr
        // and exits with 1.
        script.write("#!/bin/sh\n"
                     "for a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \"$FAKE_LPOPTIONS_LOG\"\n"
                     "if [ -n \"$FAKE_LPOPTIONS_FAIL\" ]; then\n"
                     "  echo 'lpoptions: Der Drucker existiert nicht' >&2; exit 1\n"
                     "fi\n");
        script.close();
        // Without the execute permission the file could not be started as a program.
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + m_path);
        qputenv("FAKE_LPOPTIONS_LOG", QFile::encodeName(logPath()));
    }
    void cleanupTestCase() { qputenv("PATH", m_path); }
    void init()
    {
        clearStore();
        QFile::remove(logPath());
        qunsetenv("FAKE_LPOPTIONS_FAIL");
        // The target outlives a fixture, so a printer or PDF file chosen in one test has to be
        // reset for the next.
        currentPrintTarget() = PrintTarget{};
    }

    void defaultPrinterName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "Etiketten" << true;
        // Run through a shell, this name would be split at the semicolon and its commands
        // executed. Logged as a single argument, it proves that the program is started directly.
        QTest::newRow("shell characters stay one argument") << "Büro;touch pwned $(id) `id`" << true;
        QTest::newRow("leading dash would be an option") << "-E" << false;
        QTest::newRow("empty") << "" << false;
    }
    void defaultPrinterName()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QString error;
        QCOMPARE(makeDefaultPrinter(name, &error), accepted);
        if (accepted) {
            QCOMPARE(loggedArgs(), (QStringList{"-d", name}));
            // The file a shell's "touch" would have left in the working folder.
            QVERIFY(!QFile::exists("pwned"));
        } else {
            QVERIFY(loggedArgs().isEmpty()); // never ran
            QVERIFY(!error.isEmpty());
        }
    }

    void failuresAreReported()
    {
        QString error;
        qputenv("FAKE_LPOPTIONS_FAIL", "1");
        QVERIFY(!makeDefaultPrinter(QStringLiteral("Fehlt"), &error));
        // The text the program wrote to stderr has to reach the caller, not just the fact that it
        // failed.
        QVERIFY2(error.contains(QStringLiteral("existiert nicht")), qPrintable(error));

        // The second kind of failure: the program cannot be found, so there is no output to pass
        // on and the error text must come from elsewhere.
        qputenv("PATH", QByteArray("/nonexistent"));
        error.clear();
        QVERIFY(!makeDefaultPrinter(QStringLiteral("Etiketten"), &error));
        QVERIFY(!error.isEmpty());
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + m_path);
    }

    void choicesThroughTheButton()
    {
        SetupFixture f;
        PrinterChoice next;
        int calls = 0;
        // The chooser stands in for the print dialog. It captures next by reference, so changing
        // that variable decides what the following click returns.
        f.dlg->setPrinterChooser([&](QWidget *) { ++calls; return next; });
        QVERIFY(f.show());
        f.dlg->regSetUp()->setCurrentIndex(1);

        next.kind = PrinterChoice::PdfFile;
        next.pdfPath = m_dir.filePath("etiketten.pdf");
        QTest::mouseClick(f.dlg->cmdPrinter(), Qt::LeftButton);
        QCOMPARE(calls, 1);
        QCOMPARE(currentPrintTarget().pdfPath, next.pdfPath);
        QVERIFY(currentPrintTarget().pdfChosenByUser); // jobs write beside an existing file
        QVERIFY(loggedArgs().isEmpty()); // the default printer stays

        next = PrinterChoice{}; // cancelled: nothing changes
        QTest::mouseClick(f.dlg->cmdPrinter(), Qt::LeftButton);
        QCOMPARE(currentPrintTarget().pdfPath, m_dir.filePath("etiketten.pdf"));

        next.kind = PrinterChoice::Printer;
        next.printerName = QStringLiteral("Etiketten");
        QTest::mouseClick(f.dlg->cmdPrinter(), Qt::LeftButton);
        // The log still holds just this one call, so neither the PDF file nor the cancelled choice
        // before it touched the default printer.
        QCOMPARE(loggedArgs(), (QStringList{"-d", "Etiketten"}));
        QCOMPARE(currentPrintTarget().printerName, QStringLiteral("Etiketten"));
        // Printer and PDF file exclude each other: a path left over here would keep sending jobs
        // to the file.
        QVERIFY(currentPrintTarget().pdfPath.isEmpty());

        // Refused by the printing system: no message, this run still prints there.
        qputenv("FAKE_LPOPTIONS_FAIL", "1");
        next.printerName = QStringLiteral("Zweiter");
        QTest::mouseClick(f.dlg->cmdPrinter(), Qt::LeftButton);
        QCOMPARE(currentPrintTarget().printerName, QStringLiteral("Zweiter"));
        QVERIFY(f.prompts.messages.isEmpty());
        QVERIFY(f.dlg->isVisible());
    }

    void printDialogCancelled()
    {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        // A fresh home folder makes the suggested file name predictable, whatever account runs the
        // test.
        qputenv("HOME", QFile::encodeName(home.path()));
        // Restores HOME on every way out, including the early return of a failed check.
        const auto restore = qScopeGuard([&] { qputenv("HOME", oldHome); });
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Documents")));
        QWidget parent;
        QString title, okText, pdfName;
        // runPrintSetupDialog() blocks, so the texts are collected from inside its event loop
        // before the dialog is cancelled. What is not found stays an empty string and fails the
        // comparison below.
        QTimer::singleShot(0, [&] {
            if (auto *d = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
                title = d->windowTitle();
                if (auto *name = d->findChild<QLineEdit *>(QStringLiteral("filename")))
                    pdfName = name->text();
                if (auto *box = d->findChild<QDialogButtonBox *>())
                    if (QPushButton *ok = box->button(QDialogButtonBox::Ok))
                        okText = ok->text();
                d->reject();
            }
        });
        const PrinterChoice c = runPrintSetupDialog(&parent);
        QCOMPARE(c.kind, PrinterChoice::Cancelled);
        QCOMPARE(title, QStringLiteral("Drucker-Setup"));
        // Choosing prints nothing: the button is no "Print" button.
        QCOMPARE(okText, QStringLiteral("OK"));
        QVERIFY(loggedArgs().isEmpty());
        // The file of "Print to file" (and its browse dialog) starts in the documents folder.
        QCOMPARE(pdfName, QDir(home.path()).filePath(QStringLiteral("Documents/Label.pdf")));
    }
};

QTEST_MAIN(TestPrinterSetup)
#include "tst_printersetup.moc"
