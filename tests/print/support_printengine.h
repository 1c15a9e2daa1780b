// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Helpers for the print engine tests: sheets, a fake database, the label
// origins a recording surface saw.

#include "dataaccess.h"
#include "labeldocument.h"
#include "recordingsurface.h"

#include <QStringList>

namespace pe {

void setSheet(LabelDocument &doc, int labelsX, int labelsY, float w, float h, float bLeft = 0, float bTop = 0,
              float difX = 0, float difY = 0);

// "x,y" for each label's opening line (where the label was placed) and the
// names NewPage / EndDoc / KillDoc, in call order.
QStringList events(const RecordingSurface &s);

// The texts written by Print without a line end (what the elements printed).
QStringList printed(const RecordingSurface &s);

// A database with one table, reachable as connect text "FAKE;".
class FakeTable {
public:
    FakeTable(QString table, QStringList fields, QList<QVariantList> rows);
    ~FakeTable();
    int opens = 0;
    // >= 0: the printing read announces this many records but yields only
    // the rows, as a table cut while it is read.
    qint64 claimedCount = -1;
};

// Links doc to the fake table (link complete).
void linkToFake(LabelDocument &doc, const QString &table);

TextObject text(int kind, const QString &caption, float left = 0, float top = 0);

} // namespace pe
