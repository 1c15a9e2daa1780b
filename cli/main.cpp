/*
 * Finds the subcommand named by the first argument in a fixed table, hands it the remaining
 * arguments and returns its result as the exit status. usage() prints its help from the same
 * table, so one entry there makes a command both callable and listed. Subcommands call usage() too
 * when their argument count is wrong.
 */
#include "commands.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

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
};

} // namespace

int usage()
{
    std::fputs("Aufruf: lbltool BEFEHL [ARGUMENTE]\nBefehle:\n", stderr);
    for (const Command &c : kCommands)
        std::fprintf(stderr, "  %s\n", c.help);
    return 1;
}

int main(int argc, char **argv)
{
    // Fonts must measure as in the programs, without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen in this constructor, so the variable has to be set before it.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lbltool"));

    QStringList args = QCoreApplication::arguments();
    // Drops the program's own name.
    args.removeFirst();
    if (args.isEmpty())
        return usage();
    const QString name = args.takeFirst();
    // Names must match exactly, including case.
    for (const Command &c : kCommands)
        if (name == QLatin1String(c.name))
            return c.run(args);
    std::fprintf(stderr, "Unbekannter Befehl: %s\n", qUtf8Printable(name));
    return usage();
}
