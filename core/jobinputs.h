// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The files a label's job reads, which no output of it may replace.

#include <QStringList>

class LabelDocument;

// The label file last read, its pictures, the background and the linked
// database file (for a database folder, the table's files in it).
QStringList labelInputFiles(const LabelDocument &doc);
