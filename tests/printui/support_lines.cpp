// SPDX-License-Identifier: GPL-2.0-or-later
#include "support_lines.h"

// Folds the recorder's "Print" calls back into lines: a call without a line end leaves its line
// open and the next joins it, so position, page and font are those of the first piece.
QList<PrintedLine> printedLines(const RecordingSurface &s)
{
    QList<PrintedLine> out;
    bool open = false;
    for (const RecordingSurface::Call &c : s.calls) {
        if (c.op != QLatin1String("Print"))
            continue;
        if (!open) {
            PrintedLine l;
            l.y = c.args.value(1);
            l.page = c.page;
            l.bold = c.bold;
            l.underline = c.underline;
            l.size = c.fontSize;
            l.font = c.fontName;
            l.text = c.text;
            out.append(l);
            open = true;
        } else {
            out.last().text += QLatin1Char('|') + c.text;
        }
        // Runs for first and later pieces alike, keeping xs one entry per piece.
        out.last().xs.append(c.args.value(0));
        if (c.lineEnd)
            open = false;
    }
    return out;
}

QStringList lineTexts(const QList<PrintedLine> &lines)
{
    QStringList out;
    for (const PrintedLine &l : lines)
        out << l.text;
    return out;
}
