// SPDX-License-Identifier: GPL-2.0-or-later
// vellora: the label designer.
#include "mainwindow.h"
#include "startwindow.h"
#include "velloraversion.h"
#include "windowstyle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QThread>
#include <QTranslator>

static const char kHelp[] =
    "Aufruf: vellora [LABELDATEI]\n"
    "Etiketten entwerfen und auf A4-Etikettenbögen drucken.\n"
    "\n"
    "  LABELDATEI   Labeldatei (.LBL), die beim Start geöffnet wird\n"
    "  --help       diese Hilfe anzeigen\n"
    "  --version    die Versionsnummer anzeigen\n";

int main(int argc, char **argv)
{
    // A result of 0 or more means an information option was answered and serves as the exit code.
    // This runs before QApplication exists, so --help and --version work without a display.
    if (const int status = answerInfoOption(argc, argv, "vellora", kHelp); status >= 0)
        return status;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vellora"));
    QApplication::setOrganizationName(QString());
    QApplication::setApplicationVersion(QString::fromLatin1(kVelloraVersion));
    QApplication::setDesktopFileName(QStringLiteral("vellora"));
    useReadableDisabledText();

    // Qt's own dialogs and buttons in German.
    QTranslator qtGerman;
    // installTranslator does not take ownership, so the translator is a local of main that lives
    // through app.exec(). If loading fails, Qt's own texts stay untranslated.
    if (qtGerman.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtGerman);

    StartWindow start(QString::fromLatin1(kVelloraVersion));
    start.show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Timing starts before MainWindow is built, so construction and loading count towards the
    // start window's two seconds.
    QElapsedTimer since;
    since.start();
    // Lets the start window appear before the construction below occupies the thread.
    QApplication::processEvents();

    // One optional label file; a path with blanks may arrive in pieces.
    const QString commandLine = QApplication::arguments().mid(1).join(u' ');

    MainWindow w;
    QObject::connect(&w, &MainWindow::closing, &start, &QWidget::close);
    w.startUp(commandLine);
    w.show();
    start.raise();

    // Both windows keep handling events during the wait; the short sleep keeps the loop from using
    // a full processor core.
    while (since.elapsed() <= 2000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    start.close();
    QApplication::restoreOverrideCursor();
    // Closed during the start-up wait: the event loop would find no window left.
    if (!w.isVisible())
        return 0;
    return app.exec();
}
