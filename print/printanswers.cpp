// SPDX-License-Identifier: GPL-2.0-or-later
#include "printanswers.h"

#include "labeldocument.h"

// Writes the texts and codes answered during a print back into the label's captions, and empties
// the link's table name when the table was dropped. Indexes the document does not contain are
// skipped; prompts are left unapplied.
void applyPrintAnswers(LabelDocument &doc, const PrintAnswers &answers)
{
    for (auto it = answers.texts.cbegin(); it != answers.texts.cend(); ++it)
        if (doc.table<TextObject>().contains(it.key()))
            doc.modify<TextObject>(it.key(), [&](TextObject &t) { t.Caption = it.value(); });
    for (auto it = answers.codes.cbegin(); it != answers.codes.cend(); ++it)
        if (doc.table<BarcodeObject>().contains(it.key()))
            doc.modify<BarcodeObject>(it.key(), [&](BarcodeObject &c) { c.Caption = it.value(); });
    if (answers.linkDropped)
        doc.modifyLink([](DatabaseLink &l) { l.DbTable.clear(); });
}
