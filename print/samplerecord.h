// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the fields of a linked label hold in the first record: the designer
// shows its database codes with these values, as samples.

#include <QHash>
#include <QString>

class LabelDocument;

// Field name (lower case) to the first record's value as printed. Empty when
// the label has no complete link or the table gives no record.
QHash<QString, QString> firstRecordSample(const LabelDocument &doc);
