// SPDX-License-Identifier: GPL-2.0-or-later
// tamrit: the batch label printer.
#include "batchwindow.h"
#include "guiprompts.h"
#include "loadprogress.h"
#include "printerdocument.h"
#include "startwindow.h"
#include "velloraversion.h"
#include "windowstyle.h"
#include "windowplacement.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>

// Starts the batch printing window. An information option is answered first and ends the program;
// otherwise the application is set up, a start window bridges the loading, and the prompts,
// printer and main window are built on main's stack. Later objects refer to earlier ones, so the
// order of declaration also keeps their lifetimes right.
static const char kHelp[] =
    "Aufruf: tamrit\n"
    "Mehrere Labeldateien gleicher Etikettengröße nacheinander auf Etikettenbögen drucken.\n"
    "Die Dateien werden im Programmfenster zusammengestellt.\n"
    "\n"
    "  --help       diese Hilfe anzeigen\n"
    "  --version    die Versionsnummer anzeigen\n";

int main(int argc, char **argv)
{
    // Runs before QApplication exists, so these answers need no display. A negative status lets
    // the start go on.
    if (const int status = answerInfoOption(argc, argv, "tamrit", kHelp); status >= 0)
        return status;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tamrit"));
    QApplication::setOrganizationName(QString());
    QApplication::setApplicationVersion(QString::fromLatin1(kVelloraVersion));
    QApplication::setDesktopFileName(QStringLiteral("tamrit"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("tamrit"))); // the installed one
    useReadableDisabledText();

    // Qt's own dialogs and buttons in German.
    QTranslator qtGerman;
    // installTranslator takes no ownership, so qtGerman has to live until the event loop has
    // ended.
    if (qtGerman.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtGerman);

    StartWindow start(QString::fromLatin1(kVelloraVersion));
    start.setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    placeAtOneThird(&start);
    start.show();
    // The event loop starts only at exec; until then the start window can paint only through this
    // call.
    QApplication::processEvents();

    GuiPrompts prompts;
    PrinterDocument printer(currentPrintTarget(), &prompts);
    LoadProgressWindow loadProgress;
    BatchWindow w(printer, prompts, &loadProgress);
    // The printer needs the prompts before there is a window, so their parent is set afterwards.
    prompts.setParent(&w);

    w.adjustSize();
    if (const QScreen *screen = w.screen()) {
        QRect r = w.frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        w.move(r.topLeft());
    }
    w.show();
    start.close();
    return app.exec();
}
