// pelmor: turns an icon file into a bitmap beside it.
#include "form1.h"
#include "velloraversion.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

static const char kHelp[] =
    "Aufruf: pelmor\n"
    "Eine Symboldatei (ICO) in eine Bitmap-Datei (BMP) im selben Ordner umwandeln.\n"
    "Die Datei wird im Programmfenster gewählt.\n"
    "\n"
    "  --help       diese Hilfe anzeigen\n"
    "  --version    die Versionsnummer anzeigen\n";

int main(int argc, char **argv)
{
    if (const int status = answerInfoOption(argc, argv, "pelmor", kHelp); status >= 0)
        return status;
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
