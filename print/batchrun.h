// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A batch run: label files printed one after another into one printer document.
// Each file is read whole and printed its number of times, every print beginning
// on the sheet where the one before stopped. The batch printer's window and
// `lbltool print` both run it; each says how a file is loaded and a print made.

#include "printjob.h"

#include <QList>
#include <QString>

class LabelDocument;
class ProgressSink;
class UserPrompts;

struct BatchEntry {
    QString path;
    qint64 labels = 1; // per print
    qint64 prints = 1; // a label linked to a database prints once: all its records
};

enum class BatchLoad {
    Ready,
    Unreadable, // the reader refused the file or could not open it
    LinkLost,   // linked to a database that would not open (the reader said so)
};

// Reads a label file whole into doc for printing, opening its database when the
// file's head links one. A label meant for records whose database does not open
// is LinkLost: it prints nothing rather than labels with empty fields.
BatchLoad loadLabelForPrint(const QString &path, LabelDocument &doc, UserPrompts &prompts,
                            ProgressSink *progress = nullptr);

// The program's part of a run.
class BatchSteps {
public:
    virtual ~BatchSteps() = default;
    // Reads entry `index` into the run's document (usually with loadLabelForPrint).
    virtual BatchLoad load(int index, const BatchEntry &entry) = 0;
    // The entry is loaded and about to be printed `prints` times.
    virtual void beginEntry(int index, const BatchEntry &entry, qint64 prints)
    {
        (void)index, (void)entry, (void)prints;
    }
    // One print of `labels` labels, continuing on the sheet where the last ended.
    virtual PrintJobResult printOnce(qint64 labels) = 0;
    virtual bool cancelled() { return false; }
};

struct BatchRunResult {
    qint64 labelsDrawn = 0;
    bool unreadable = false; // some file was not read
    bool stopped = false;    // ... and the run ended there (stopAtUnreadable)
    bool linkLost = false;   // some linked file printed nothing
    bool notPrinted = false; // some print job refused to run
    bool cancelled = false;
};

// Runs the entries in order on doc. The printer document is neither begun nor
// ended here: the caller ends it (or discards it after a stop).
BatchRunResult runBatch(const QList<BatchEntry> &entries, const LabelDocument &doc, BatchSteps &steps,
                        bool stopAtUnreadable);
