#include "commands.h"
#include "outputfile.h"
#include "velloraversion.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Command {
    const char *name;
    int (*run)(const QStringList &);
    const char *help;
};

const Command kCommands[] = {
    {"dump", &cmdDump, "dump DATEI.LBL            das gelesene Label als JSON ausgeben"},
    {"resave", &cmdResave, "resave EIN.LBL AUS.LBL    Label lesen und neu schreiben"},
    {"print", &cmdPrint, "print ...                 Labeldateien drucken"},
    {"listing", &cmdListing, "listing ...               Definitionsliste eines Labels drucken"},
    {"export-bmp", &cmdExportBmp, "export-bmp DATEI.LBL AUS.BMP  Label als Bitmap-Datei speichern"},
    {"calibrate", &cmdCalibrate, "calibrate [--pdf AUS.pdf]  Testblatt für die Drucker-Ränder drucken"},
    {"sheets", &cmdSheets, "sheets [--json] [TEXT]    Etikettenbogen im Katalog suchen"},
};

} // namespace

static void printUsage(FILE *to)
{
    std::fputs("Aufruf: lbltool BEFEHL [ARGUMENTE]\nBefehle:\n", to);
    for (const Command &c : kCommands)
        std::fprintf(to, "  %s\n", c.help);
    std::fputs("Optionen:\n"
               "  --help                    diese Hilfe anzeigen\n"
               "  --version                 die Versionsnummer anzeigen\n",
               to);
}

int usage()
{
    printUsage(stderr);
    return 1;
}

static int run(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
        printUsage(stdout);
        return 0;
    }
    // --help is answered above, with the list of commands.
    if (const int status = answerInfoOption(argc, argv, "lbltool", ""); status >= 0)
        return status;
    // Fonts must measure as in the programs, without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lbltool"));

    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.isEmpty())
        return usage();
    const QString name = args.takeFirst();
    for (const Command &c : kCommands)
        if (name == QLatin1String(c.name))
            return c.run(args);
    std::fprintf(stderr, "Unbekannter Befehl: %s\n", qUtf8Printable(name));
    return usage();
}

int main(int argc, char **argv)
{
    ignoreBrokenPipe(); // a closed pipe is a failure with a reason, not a silent end
    const int status = run(argc, argv);
    return finishStandardOutput("lbltool", status);
}
