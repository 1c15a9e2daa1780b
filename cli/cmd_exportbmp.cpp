// SPDX-License-Identifier: GPL-2.0-or-later
// lbltool export-bmp: save a label file's label as a Windows bitmap.
#include "commands.h"

#include "bitmapexport.h"
#include "labeldocument.h"
#include "labelfile.h"
#include "userprompts.h"

#include <cstdio>

// Reads the label file named first and writes its label to the path named second; a wrong argument
// count ends in the usage message, a failed read or export returns 2.
int cmdExportBmp(const QStringList &args)
{
    if (args.size() != 2)
        return commandUsage("export-bmp");
    LabelDocument doc;
    RecordingPrompts prompts;
    prompts.echoToStderr = true;
    // Only prompts is set: the context carries no openLink, unlike the one cmdListing builds.
    LabelReadContext ctx;
    ctx.prompts = &prompts;
    if (readLabelFile(args.at(0), doc, ctx) != ReadResult::Read)
        return 2;
    QString error;
    if (!exportLabelBitmap(doc, args.at(1), &error)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(error));
        return 2;
    }
    return 0;
}
