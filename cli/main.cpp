// SPDX-License-Identifier: GPL-2.0-or-later
#include "commands.h"
#include "outputfile.h"
#include "velloraversion.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Runs one lbltool command per call, with a single table behind the lookup, the command list and
// each command's usage. Help and the info options are answered from the raw argv before a
// QGuiApplication exists, so they need no Qt platform. Otherwise the command gets the arguments Qt
// leaves after the program and command names, and its return value becomes the status.
// ignoreBrokenPipe has to come before any output, and finishStandardOutput after all of it, since
// it returns the final status.
struct Command {
    const char *name;
    int (*run)(const QStringList &);
    const char *synopsis; // in the list of commands
    // Printed as it stands, so continuation lines in a usage text carry their own indentation.
    const char *usage;    // the command's whole call, after "lbltool "
    const char *what;
};

const Command kCommands[] = {
    {"dump", &cmdDump, "dump DATEI.LBL", "dump DATEI.LBL", "das gelesene Label als JSON ausgeben"},
    {"resave", &cmdResave, "resave EIN.LBL AUS.LBL", "resave EIN.LBL AUS.LBL", "Label lesen und neu schreiben"},
    {"print", &cmdPrint, "print ...",
     "print [--pdf AUS.pdf | --printer NAME | --png ORDNER | --zpl AUS [--dpi 203|300|600]]\n"
     "                      [--copies N] [--start SPALTE,REIHE] [--border]\n"
     "                      [--offsets LINKS,OBEN] [--answer TEXT] [--records BEREICHE]\n"
     "                      [--copies-field FELD] [--threads N] DATEI.LBL[:LABEL[:DRUCKE]]...",
     "Labeldateien drucken"},
    {"listing", &cmdListing, "listing ...", "listing DATEI.LBL [--pdf AUS.pdf | --printer DRUCKER]",
     "Definitionsliste eines Labels drucken"},
    {"export-bmp", &cmdExportBmp, "export-bmp DATEI.LBL AUS.BMP", "export-bmp DATEI.LBL AUS.BMP",
     "Label als Bitmap-Datei speichern"},
    {"calibrate", &cmdCalibrate, "calibrate [--pdf AUS.pdf]", "calibrate [--printer NAME | --pdf AUS.pdf]",
     "Testblatt für die Drucker-Ränder drucken"},
    {"sheets", &cmdSheets, "sheets [--json] [TEXT]", "sheets [--json] [TEXT]", "Etikettenbogen im Katalog suchen"},
};

const Command *findCommand(const QString &name)
{
    for (const Command &c : kCommands)
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

bool asksForHelp(const char *arg) { return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0; }

} // namespace

static void printUsage(FILE *to)
{
    std::fputs("Aufruf: lbltool BEFEHL [ARGUMENTE]\nBefehle:\n", to);
    // The padding to 28 columns lines the descriptions up with the option texts below. The
    // synopsis of export-bmp fills exactly 28; a longer one would push its description out of
    // line.
    for (const Command &c : kCommands)
        std::fprintf(to, "  %-28s %s\n", c.synopsis, c.what);
    std::fputs("Optionen:\n"
               "  -h, --help                   diese Hilfe anzeigen (mit BEFEHL: die Hilfe zum Befehl)\n"
               "  --version                    die Versionsnummer anzeigen\n",
               to);
}

static void printCommandUsage(const Command &c, FILE *to)
{
    std::fprintf(to, "Aufruf: lbltool %s\n%s\n", c.usage, c.what);
}

int usage()
{
    printUsage(stderr);
    return 1;
}

int commandUsage(const char *name)
{
    if (const Command *c = findCommand(QLatin1String(name)))
        printCommandUsage(*c, stderr);
    else
        printUsage(stderr);
    return 1;
}

static int run(int argc, char **argv)
{
    if (argc >= 2 && asksForHelp(argv[1])) {
        printUsage(stdout);
        return 0;
    }
    // "lbltool CMD --help" is that command's usage, not a file named "--help".
    if (argc >= 3 && asksForHelp(argv[2])) {
        // Qt's argument list does not exist yet, hence the conversion from the local 8-bit
        // encoding. An unknown first word is not answered here and falls through to the steps
        // below.
        if (const Command *c = findCommand(QString::fromLocal8Bit(argv[1]))) {
            printCommandUsage(*c, stdout);
            return 0;
        }
    }
    // --help is answered above, with the list of commands.
    if (const int status = answerInfoOption(argc, argv, "lbltool", ""); status >= 0)
        return status;
    // Fonts must measure as in the programs, without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plugin is picked during this construction, so the variable has to be set by
    // now; a value the user gave is kept.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lbltool"));

    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.isEmpty())
        return usage();
    const QString name = args.takeFirst();
    if (const Command *c = findCommand(name))
        return c->run(args);
    std::fprintf(stderr, "Unbekannter Befehl: %s\n", qUtf8Printable(name));
    return usage();
}

int main(int argc, char **argv)
{
    ignoreBrokenPipe(); // a closed pipe is a failure with a reason, not a silent end
    // The application object lives inside run, so it is already destroyed when standard output is
    // finished.
    const int status = run(argc, argv);
    return finishStandardOutput("lbltool", status);
}
