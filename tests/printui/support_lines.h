// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Text lines as the listing printed them on a recording surface.

#include "recordingsurface.h"

#include <QList>
#include <QString>
#include <QStringList>

struct PrintedLine {
    QString text;          // the pieces of one line joined by "|"
    QList<double> xs;      // x of each piece
    double y = 0;
    int page = 0;
    bool bold = false, underline = false;
    float size = 0;
    QString font;
};

QList<PrintedLine> printedLines(const RecordingSurface &s);
QStringList lineTexts(const QList<PrintedLine> &lines);
