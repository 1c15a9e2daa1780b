// SPDX-License-Identifier: GPL-2.0-or-later
#include "batchrun.h"

#include "databaselink.h"
#include "labeldocument.h"
#include "labelfile.h"
#include "userprompts.h"

// Loads label files and prints a list of them in order, gathering what happened into one result.
// runBatch lets the caller's steps load each entry, then prints it as often as needed. The steps
// must load into the same document that is passed as doc, because its link state is read right
// after each load. loadLabelForPrint is a loader for this that tells an unreadable file from a
// lost database link.
BatchLoad loadLabelForPrint(const QString &path, LabelDocument &doc, UserPrompts &prompts,
                            ProgressSink *progress)
{
    doc.ClearLabel();
    LabelReadContext ctx;
    ctx.prompts = &prompts;
    ctx.progress = progress;
    // The reader opens the database only for a label linked in its head.
    bool linkedInHeader = false;
    ctx.openLink = [&linkedInHeader](LabelDocument &d, UserPrompts &p) {
        linkedInHeader = true;
        openLinkedDatabase(d, p);
    };
    if (readLabelFile(path, doc, ctx) != ReadResult::Read)
        return BatchLoad::Unreadable;
    // An incomplete link counts as lost only if the reader asked for a database; a plain label is
    // Ready without one.
    return linkedInHeader && !doc.LinkComplete ? BatchLoad::LinkLost : BatchLoad::Ready;
}

BatchRunResult runBatch(const QList<BatchEntry> &entries, const LabelDocument &doc, BatchSteps &steps,
                        bool stopAtUnreadable)
{
    BatchRunResult result;
    for (int i = 0; i < entries.size() && !result.cancelled; ++i) {
        const BatchEntry &entry = entries[i];
        const BatchLoad loaded = steps.load(i, entry);
        if (loaded == BatchLoad::Unreadable) {
            result.unreadable = true;
            if (stopAtUnreadable) {
                result.stopped = true;
                break;
            }
            continue;
        }
        if (loaded == BatchLoad::LinkLost) {
            result.linkLost = true;
            continue;
        }
        // Must follow the load, which decides LinkComplete. An entry with prints = 5 runs once
        // when linked, five times otherwise.
        const qint64 prints = doc.LinkComplete ? 1 : entry.prints;
        steps.beginEntry(i, entry, prints);
        for (qint64 p = 0; p < prints; ++p) {
            const PrintJobResult r = steps.printOnce(entry.labels);
            // Added before the cancel check, so labels of an interrupted print still count.
            result.labelsDrawn += r.labelsDrawn;
            if (r.cancelled || steps.cancelled()) {
                result.cancelled = true;
                break;
            }
            if (!r.printed) {
                result.notPrinted = true;
                // Leaves only this entry's prints; the next entry is still tried, whereas a cancel
                // ends the outer loop too.
                break;
            }
        }
    }
    return result;
}
