// The Qt pickers set their dialogs up as the windows expect; a cancel answers empty.

#include "pickers.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Runs check on the modal dialog once it is shown, then rejects it.
void onModal(const std::function<void(QWidget *)> &check)
{
    // A picker blocks in the dialog's own event loop, so onModal must be called before it. The
    // timer then fires inside that loop and looks every 10 ms until a modal widget exists.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, check] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            // Stopped first so that it can't fire again while the check runs. The timer is freed
            // with deleteLater because this code runs inside its own signal.
            timer->stop();
            timer->deleteLater();
            // A failing QVERIFY returns from the check alone, so the reject below still closes the
            // dialog and the picker's call can return.
            check(w);
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
        }
    });
    timer->start();
}

} // namespace

class TestPickers : public QObject {
    Q_OBJECT
private slots:
    void fileDialogs_data();
    void fileDialogs();
    void colorAndFont();
};

void TestPickers::fileDialogs_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("multiple");
    QTest::addColumn<QString>("objectName");
    QTest::newRow("open") << false << false << "dlgOpen";
    QTest::newRow("save") << true << false << "dlgSave";
    QTest::newRow("several") << false << true << "dlgFiles";
}

void TestPickers::fileDialogs()
{
    QFETCH(bool, save);
    QFETCH(bool, multiple);
    QFETCH(QString, objectName);
    QTemporaryDir dir;
    FileDialogRequest req;
    req.title = QStringLiteral("Label laden");
    req.filter = QStringLiteral("Label-Dateien (*.LBL) |*.LBL|Alle Dateien|*.*");
    req.defaultSuffix = QStringLiteral("LBL");
    req.folder = dir.path();
    req.save = save;
    req.confirmOverwrite = false;

    // Shows that the check ran: a picker that returned empty without opening a dialog would
    // otherwise pass. It is captured by reference, so the dialog must appear before this function
    // ends.
    bool seen = false;
    onModal([&](QWidget *w) {
        auto *d = qobject_cast<QFileDialog *>(w);
        QVERIFY(d);
        seen = true;
        QCOMPARE(d->objectName(), objectName);
        QCOMPARE(d->windowTitle(), req.title);
        // The upper-case pattern gains a lower-case twin. "*.*" has no letters and stays single,
        // and is added to a description that lacked it.
        QCOMPARE(d->nameFilters(), QStringList({"Label-Dateien (*.LBL) (*.LBL *.lbl)",
                                                "Alle Dateien (*.*)"}));
        QCOMPARE(d->defaultSuffix(), QStringLiteral("LBL"));
        QCOMPARE(d->acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        QCOMPARE(d->fileMode(), multiple ? QFileDialog::ExistingFiles
                                 : save   ? QFileDialog::AnyFile
                                          : QFileDialog::ExistingFile);
        // The request turns confirmation off in all rows, but the option is expected only when
        // saving.
        QCOMPARE(d->testOption(QFileDialog::DontConfirmOverwrite), save);
        QVERIFY(d->testOption(QFileDialog::DontUseNativeDialog));
        QVERIFY(!d->filter().testFlag(QDir::CaseSensitive));
        // Canonical paths are compared because the temporary folder may be reached through a
        // symbolic link.
        QCOMPARE(QDir(d->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    });
    QtPickers pickers;
    if (multiple)
        QVERIFY(pickers.chooseFiles(req).isEmpty());
    else
        QVERIFY(pickers.chooseFile(req).isEmpty());
    QVERIFY(seen);
}

void TestPickers::colorAndFont()
{
    QtPickers pickers;
    bool seen = false;
    onModal([&](QWidget *w) {
        auto *d = qobject_cast<QColorDialog *>(w);
        QVERIFY(d);
        seen = true;
        QCOMPARE(d->windowTitle(), QStringLiteral("Farbe"));
        QCOMPARE(d->currentColor(), QColor(Qt::red));
    });
    // A cancel gives nullopt, so it can't be taken for the red that was passed in.
    QCOMPARE(pickers.chooseColor(Qt::red, QStringLiteral("Farbe")), std::nullopt);
    QVERIFY(seen);

    // Reset, because the colour dialog has left it true.
    seen = false;
    onModal([&](QWidget *w) {
        auto *d = qobject_cast<QFontDialog *>(w);
        QVERIFY(d);
        seen = true;
        QCOMPARE(d->objectName(), QStringLiteral("dlgFont"));
        QVERIFY(d->testOption(QFontDialog::ScalableFonts));
        QVERIFY(d->testOption(QFontDialog::DontUseNativeDialog));
    });
    QCOMPARE(pickers.chooseFont(QFont(), QStringLiteral("Schrift"), true), std::nullopt);
    QVERIFY(seen);
}

QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
