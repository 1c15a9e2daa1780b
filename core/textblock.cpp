// SPDX-License-Identifier: GPL-2.0-or-later
#include "textblock.h"

#include <algorithm>

namespace {

// Fits lines of text into a box. layoutTextBlock calls attempt at falling font sizes, attempt
// breaks the lines with wrapLine and checks width and height, and the last attempt's pieces are
// then filtered and aligned. Each comparison with the box allows this same slack, so a line
// accepted in one step is not refused in the next.
constexpr double kSlack = 1e-6; // measurement noise on a line that fits exactly

// One given line as it is drawn: one piece, or several when wrapped.
QStringList wrapLine(const QString &line, double width, float size, const TextBlockMeasure &m)
{
    // A line that fits keeps its runs of spaces; wrapping reduces them to single ones.
    if (line.isEmpty() || m.width(line, size) <= width + kSlack)
        return {line};
    const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
    QStringList out;
    QString current;
    for (const QString &w : words) {
        const QString joined = current.isEmpty() ? w : current + u' ' + w;
        // A word too wide by itself still gets its own piece and is never split; attempt then
        // reports that it does not fit.
        if (current.isEmpty() || m.width(joined, size) <= width + kSlack) {
            current = joined;
        } else {
            out.append(current);
            current = w;
        }
    }
    // A line of spaces alone has no words and becomes one empty piece, so the result is never
    // empty.
    if (!current.isEmpty() || out.isEmpty())
        out.append(current);
    return out;
}

struct Attempt {
    QList<QStringList> pieces; // per given line
    bool fits = true;
};

Attempt attempt(const TextBlockObject &b, const QStringList &lines, float size, const TextBlockMeasure &m)
{
    Attempt a;
    qsizetype count = 0;
    for (const QString &line : lines) {
        QStringList p = b.Wrap ? wrapLine(line, b.Width, size, m) : QStringList{line};
        for (const QString &piece : p)
            if (m.width(piece, size) > b.Width + kSlack)
                a.fits = false;
        count += p.size();
        a.pieces.append(p);
    }
    const double lh = m.lineHeight(size);
    const double pitch = lh * std::max(0.0f, b.LineSpacing);
    // The last line takes its full height, not the pitch: 3 lines of 4 mm at spacing 1.5 need 2 *
    // 6 + 4 = 16 mm.
    if (count > 0 && (count - 1) * pitch + lh > b.Height + kSlack)
        a.fits = false;
    return a;
}

} // namespace

TextBlockLayout layoutTextBlock(const TextBlockObject &b, const QStringList &lines, const TextBlockMeasure &m)
{
    float size = b.FontSize;
    Attempt a = attempt(b, lines, size, m);
    // The small tolerance keeps float rounding from skipping MinSize itself. From 10.3 towards 6
    // the last size tried is 6.3.
    while (!a.fits && b.Shrink && size - 0.5f >= b.MinSize - 1e-4f) {
        size -= 0.5f;
        a = attempt(b, lines, size, m);
    }

    TextBlockLayout out;
    out.fontSize = size;
    const double lh = m.lineHeight(size);
    const double pitch = lh * std::max(0.0f, b.LineSpacing);
    // Whole given lines, top down: one too wide is left out, and once the box's
    // height is full every line below is left out too.
    QStringList kept;
    bool full = false;
    for (const QStringList &p : a.pieces) {
        const bool tooWide = std::any_of(p.begin(), p.end(), [&](const QString &s) {
            return m.width(s, size) > b.Width + kSlack;
        });
        const qsizetype after = kept.size() + p.size();
        if (full || tooWide || (after - 1) * pitch + lh > b.Height + kSlack) {
            ++out.linesLeftOut;
            // A line that is only too wide does not close the box, so shorter lines below it can
            // still be kept.
            full = full || !tooWide;
            continue;
        }
        kept.append(p);
    }

    const double total = kept.isEmpty() ? 0 : (kept.size() - 1) * pitch + lh;
    // The text may exceed the box by the slack, which must not give a negative offset.
    const double free = std::max(0.0, double(b.Height) - total);
    const double top = b.VAlign == 1 ? free / 2 : b.VAlign == 2 ? free : 0;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        TextBlockLine l;
        l.text = kept[i];
        l.width = m.width(l.text, size);
        const double room = b.Width - l.width;
        l.x = b.Alignment == 1 ? room : b.Alignment == 2 ? room / 2 : 0;
        l.y = top + i * pitch;
        out.lines.append(l);
    }
    return out;
}
