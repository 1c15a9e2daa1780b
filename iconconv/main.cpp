// pelmor: turns an icon file into a bitmap beside it. With icon files named on
// the command line it converts them without a window, for scripts.
#include "form1.h"
#include "velloraversion.h"
#include "iconconversion.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTextStream>
#include <QTranslator>

#include <cstdio>

static const char kHelp[] =
    "Aufruf: pelmor [ICON.ico ...]\n"
    "Eine Symboldatei (ICO) in eine Bitmap-Datei (BMP) im selben Ordner umwandeln.\n"
    "Ohne Angabe öffnet sich das Programmfenster, in dem die Datei gewählt wird.\n"
    "Mit Icon-Dateien wird jede ohne Fenster in eine Bitmap daneben umgewandelt\n"
    "(x.ico wird zu x.BMP). Rückgabewert 0: alle umgewandelt, 2: mindestens eine nicht.\n"
    "\n"
    "  --help       diese Hilfe anzeigen\n"
    "  --version    die Versionsnummer anzeigen\n";

int main(int argc, char **argv)
{
    if (const int status = answerInfoOption(argc, argv, "pelmor", kHelp); status >= 0)
        return status;
    if (argc > 1) {
        // No display needed: images load and draw without a windowing system.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("pelmor"));
        QTextStream out(stdout), err(stderr);
        const QStringList args = QCoreApplication::arguments().mid(1);
        if (args == QStringList{QStringLiteral("-h")}) {
            out << kHelp;
            return 0;
        }
        return IconConversion::convertFiles(args, out, err);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelmor"));
    QApplication::setOrganizationName(QString());
    QApplication::setApplicationVersion(QString::fromLatin1(kVelloraVersion));
    QApplication::setDesktopFileName(QStringLiteral("pelmor"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("pelmor"))); // the installed one

    // Qt's own dialogs and buttons in German.
    QTranslator qtGerman;
    if (qtGerman.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtGerman);

    Form1 w;
    w.show();
    return app.exec();
}
