// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The .LBL label file: reader and writer.

#include "outputfile.h"
#include "readbudget.h"

#include <QString>

#include <functional>

class LabelDocument;
class UserPrompts;
class ProgressSink;

struct LabelReadContext {
    UserPrompts *prompts = nullptr;   // required
    ProgressSink *progress = nullptr; // the load progress window, may be null
    // Opens the linked database and fills TableNames/FieldNames (reports its own
    // failures, leaves the link incomplete on failure). Null: the lists stay as they are.
    std::function<void(LabelDocument &, UserPrompts &)> openLink;
    // Decoded pixels all pictures of the label may take together; a label
    // over it is refused as a whole.
    qint64 picturePixels = 256'000'000;
    // Time the slow readers of the label (pictures, metafiles, the database
    // opened for the link) may take together, unless a job's budget is in force.
    qint64 readMillis = ReadBudget::kDefaultMs;
    ReadBudget::Clock readClock; // tests give their own clock
};

enum class ReadResult {
    Read,       // the file was read (possibly with reported failures)
    Refused,    // not a label file (no file tag: the document is unchanged; a line
                // longer than any field or pictures over the budget: it is emptied)
    CannotOpen, // the file could not be opened
};

ReadResult readLabelFile(const QString &path, LabelDocument &doc, const LabelReadContext &ctx);

// Writes the whole document, replacing the file only when everything was written.
// False with a German description in *error on failure; the old file is then untouched.
// name: Made for a name the program chose itself (the autosave), which follows no link.
bool writeLabelFile(const LabelDocument &doc, const QString &path, QString *error,
                    OutputName name = OutputName::Chosen);
