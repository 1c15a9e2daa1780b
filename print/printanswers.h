// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What a print job learns while it runs, kept by the job so that it only reads
// the label: the texts and codes asked at print time (each one's last answer,
// the next label's preset), the placeholders' answers, and whether the linked
// table failed to open. What of it the label keeps is applied after the job,
// in the designer as one step of its history.

#include <QMap>
#include <QString>

class LabelDocument;

struct PrintAnswers {
    QMap<int, QString> texts;       // asked texts by their index in the text table
    QMap<int, QString> codes;       // asked codes by their index in the code table
    QMap<QString, QString> prompts; // placeholders {?...} by prompt; the job's own
    bool linkDropped = false;       // the table did not open: the label forgets it

    bool keepsNothing() const { return texts.isEmpty() && codes.isEmpty() && !linkDropped; }
};

// What the label keeps of a print: the asked captions become the last answers,
// a table that did not open is dropped from the link.
void applyPrintAnswers(LabelDocument &doc, const PrintAnswers &answers);
