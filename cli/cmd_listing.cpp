// SPDX-License-Identifier: GPL-2.0-or-later
// lbltool listing: the definition listing of a label file, on a printer or into a PDF.
#include "commands.h"

#include "databaselink.h"
#include "jobinputs.h"
#include "labeldocument.h"
#include "labelfile.h"
#include "listing.h"
#include "printerdocument.h"
#include "userprompts.h"

#include <QFileInfo>

#include <cstdio>

// Prints the definition listing of one label file. The arguments become a PrintTarget, and its PDF
// path is checked twice: before reading, against the label file itself, and after reading, when
// the files the document uses are known too. Only then does printListing draw into the printer
// document. Messages go to stderr, and failures after the arguments are parsed return 2.
int cmdListing(const QStringList &args)
{
    QString file;
    PrintTarget target;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // An option in last place has no value: it fails this test and the next, so it ends in the
        // usage message, as a second file name does.
        if ((a == QLatin1String("--pdf") || a == QLatin1String("--printer")) && i + 1 < args.size()) {
            (a == QLatin1String("--pdf") ? target.pdfPath : target.printerName) = args.at(++i);
        } else if (file.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            file = a;
        } else {
            return commandUsage("listing");
        }
    }
    if (file.isEmpty()) {
        return commandUsage("listing");
    }
    // A lone - must stay as it is, since absoluteFilePath would turn it into a path in the working
    // folder.
    if (!target.pdfPath.isEmpty() && target.pdfPath != QLatin1String("-"))
        target.pdfPath = QFileInfo(target.pdfPath).absoluteFilePath();
    PrinterDocument printer(target);
    printer.addInputs({QFileInfo(file).absoluteFilePath()});
    // Captures by reference, so the second call sees the inputs added since the first.
    const auto refused = [&] {
        const QString why = printer.checkPdfTarget();
        if (!why.isEmpty())
            std::fprintf(stderr, "Die PDF-Datei \"%s\" wird nicht geschrieben: %s\n", qUtf8Printable(target.pdfPath),
                         qUtf8Printable(why));
        return !why.isEmpty();
    };
    if (refused())
        return 2;

    LabelDocument doc;
    RecordingPrompts prompts;
    prompts.echoToStderr = true;
    LabelReadContext ctx;
    ctx.prompts = &prompts;
    ctx.openLink = openLinkedDatabase;
    if (readLabelFile(file, doc, ctx) != ReadResult::Read) {
        std::fprintf(stderr, "Die Datei %s wurde nicht gelesen.\n", qUtf8Printable(file));
        return 2;
    }

    printer.setPrompts(&prompts);
    printer.addInputs(labelInputFiles(doc));
    if (refused())
        return 2;
    const ListingResult r = printListing(doc, printer, QFileInfo(file).absoluteFilePath());
    if (!r.ended) {
        std::fprintf(stderr, "Fehler beim Druck: %s\n", qUtf8Printable(r.error));
        return 2;
    }
    if (!printer.lastOutputPath().isEmpty())
        std::fprintf(stderr, "Definitionsliste gespeichert: %s\n", qUtf8Printable(printer.lastOutputPath()));
    return 0;
}
