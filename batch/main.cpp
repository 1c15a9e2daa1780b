// tamrit: the batch label printer.
#include "batchwindow.h"
#include "guiprompts.h"
#include "loadprogress.h"
#include "printerdocument.h"
#include "startwindow.h"
#include "version.h"
#include "windowplacement.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tamrit"));
    QApplication::setOrganizationName(QString());
    QApplication::setApplicationVersion(QString::fromLatin1(kVelloraVersion));
    QApplication::setDesktopFileName(QStringLiteral("tamrit"));

    // Qt's own dialogs and buttons in German.
    QTranslator qtGerman;
    if (qtGerman.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtGerman);

    StartWindow start(QString::fromLatin1(kVelloraVersion));
    start.setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    placeAtOneThird(&start);
    start.show();
    QApplication::processEvents();

    GuiPrompts prompts;
    PrinterDocument printer(currentPrintTarget(), &prompts);
    LoadProgressWindow loadProgress;
    BatchWindow w(printer, prompts, &loadProgress);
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
