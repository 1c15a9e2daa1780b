// lbltool resave: read a label file and write it again.
#include "commands.h"

#include "databaselink.h"
#include "labeldocument.h"
#include "labelfile.h"
#include "userprompts.h"

#include <cstdio>

int cmdResave(const QStringList &args)
{
    if (args.size() != 2)
        return usage();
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
