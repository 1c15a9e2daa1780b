// pelmor: turns an icon file into a bitmap beside it. With icon files named on
// the command line it converts them without a window, for scripts.
#include "form1.h"
#include "iconconversion.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTextStream>
#include <QTranslator>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc > 1) {
        // No display needed: images load and draw without a windowing system.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("pelmor"));
        QTextStream out(stdout), err(stderr);
        const QStringList args = QCoreApplication::arguments().mid(1);
        if (args == QStringList{QStringLiteral("--help")} || args == QStringList{QStringLiteral("-h")}) {
            out << QStringLiteral("Aufruf: pelmor [ICON.ico ...]\n"
                                  "Ohne Angabe öffnet sich das Fenster der Icon-Umwandlung.\n"
                                  "Mit Icon-Dateien wird jede ohne Fenster in eine Bitmap daneben umgewandelt\n"
                                  "(x.ico wird zu x.BMP). Rückgabewert 0: alle umgewandelt, 2: mindestens eine nicht.\n");
            return 0;
        }
        return IconConversion::convertFiles(args, out, err);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelmor"));
    QApplication::setOrganizationName(QString());
    QApplication::setDesktopFileName(QStringLiteral("pelmor"));

    // Qt's own dialogs and buttons in German.
    QTranslator qtGerman;
    if (qtGerman.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtGerman);

    Form1 w;
    w.show();
    return app.exec();
}
