#pragma once
// The .LBL label file: reader and writer.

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
};

enum class ReadResult {
    Read,       // the file was read (possibly with reported failures)
    Refused,    // first line is not the file tag; the document is unchanged
    CannotOpen, // the file could not be opened
};

ReadResult readLabelFile(const QString &path, LabelDocument &doc, const LabelReadContext &ctx);

// Writes the whole document, replacing the file only when everything was written.
// False with a German description in *error on failure; the old file is then untouched.
bool writeLabelFile(const LabelDocument &doc, const QString &path, QString *error);
