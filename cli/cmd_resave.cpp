// SPDX-License-Identifier: GPL-2.0-or-later
// lbltool resave: read a label file and write it again.
#include "commands.h"

#include "databaselink.h"
#include "labeldocument.h"
#include "labelfile.h"
#include "outputfile.h"
#include "userprompts.h"

#include <cstdio>

int cmdResave(const QStringList &args)
{
    if (args.size() != 2)
        return commandUsage("resave");
    // Another name for the file read is refused too: the copy would replace its original.
    OutputFile target(args.at(1));
    target.setInputs({args.at(0)});
    if (const QString why = target.check(); !why.isEmpty()) {
        std::fprintf(stderr, "Die Datei %s wird nicht geschrieben: %s\n", qUtf8Printable(args.at(1)), qUtf8Printable(why));
        return 2;
    }
    LabelDocument doc;
    RecordingPrompts prompts;
    prompts.echoToStderr = true; // what the reader would have shown
    LabelReadContext ctx;
    ctx.prompts = &prompts;
    ctx.openLink = openLinkedDatabase;
    if (readLabelFile(args.at(0), doc, ctx) != ReadResult::Read)
        return 2;
    QString error;
    if (!writeLabelFile(doc, args.at(1), &error)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(error));
        return 2;
    }
    return 0;
}
