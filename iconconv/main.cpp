// SPDX-License-Identifier: GPL-2.0-or-later
// pelmor: turns an icon file into a bitmap beside it. With icon files named on
// the command line it converts them without a window, for scripts.
#include "form1.h"
#include "velloraversion.h"
#include "iconconversion.h"
#include "outputfile.h"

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
    ignoreBrokenPipe(); // a closed pipe is a failure with a reason, not a silent end
    if (const int status = answerInfoOption(argc, argv, "pelmor", kHelp); status >= 0)
        return finishStandardOutput("pelmor", status);
    if (argc > 1) {
        // No display needed: images load and draw without a windowing system.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("pelmor"));
        // Straight to the descriptor, so a lost line is noticed with its reason.
        OutputFile stdOut(QStringLiteral("-"));
        stdOut.open();
        QTextStream out(stdOut.device()), err(stderr);
        const QStringList args = QCoreApplication::arguments().mid(1);
        int status = 0;
        if (args == QStringList{QStringLiteral("-h")})
            out << kHelp;
        else
            status = IconConversion::convertFiles(args, out, err);
        out.flush();
        if (!stdOut.commit()) {
            err << QStringLiteral("pelmor: Die Ausgabe konnte nicht geschrieben werden: ") << stdOut.errorString()
                << Qt::endl;
            return 2;
        }
        return status;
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
