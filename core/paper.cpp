// SPDX-License-Identifier: GPL-2.0-or-later
#include "paper.h"

#include <cmath>

namespace {

// One constant table answers the lookups here: names, captions and sizes come from its rows, and
// searches by name or size return the first row that fits. A width of 0 marks a kind without a
// fixed size.
struct Known {
    PaperKind kind;
    const char *name;
    const char *caption;
    float width, height;
};

// In the order the settings dialog lists them.
constexpr Known kKnown[] = {
    {PaperKind::A4, "A4", "DIN A4", 210, 297},
    {PaperKind::A5, "A5", "DIN A5", 148, 210},
    {PaperKind::A6, "A6", "DIN A6", 105, 148},
    {PaperKind::Letter, "Letter", "US-Letter", 215.9f, 279.4f},
    {PaperKind::Legal, "Legal", "US-Legal", 215.9f, 355.6f},
    {PaperKind::Custom, "Custom", "eigenes Format", 0, 0},
    {PaperKind::Roll, "Roll", "Rolle (ein Label je Seite)", 0, 0},
};

const Known &known(PaperKind kind)
{
    for (const Known &k : kKnown)
        if (k.kind == kind)
            return k;
    // A kind without a row counts as A4, so that row must stay first.
    return kKnown[0];
}

} // namespace

QString paperName(PaperKind kind) { return QString::fromLatin1(known(kind).name); }

std::optional<PaperKind> paperKindFromName(const QString &name)
{
    // Captions do not match: "a4" gives A4, "DIN A4" nothing.
    for (const Known &k : kKnown)
        if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
            return k.kind;
    return std::nullopt;
}

QString paperCaption(PaperKind kind) { return QString::fromUtf8(known(kind).caption); }

QStringList paperCaptions()
{
    QStringList out;
    for (const Known &k : kKnown)
        out << QString::fromUtf8(k.caption);
    return out;
}

SheetPaper standardPaper(PaperKind kind, float width, float height)
{
    const Known &k = known(kind);
    // A4 ignores the size passed in; Roll with 62 x 29 keeps it.
    if (k.width > 0)
        return {kind, k.width, k.height};
    return {kind, width, height};
}

std::optional<PaperKind> standardKindOfSize(double width, double height)
{
    // The width test keeps Custom and Roll out. Sides are not swapped: 215.5 x 279 is Letter, 297
    // x 210 nothing.
    for (const Known &k : kKnown)
        if (k.width > 0 && std::fabs(k.width - width) <= 0.5 && std::fabs(k.height - height) <= 0.5)
            return k.kind;
    return std::nullopt;
}
