// SPDX-License-Identifier: GPL-2.0-or-later
#include "textmetrics.h"
#include "labeldocument.h"

#include <QFontMetricsF>

// Builds a text object's font and measures its caption with it in millimetres.
QFont textFont(const TextObject &t)
{
    QFont f(t.FontName);
    if (t.FontSize > 0 && t.FontSize < 2000)
        f.setPointSizeF(t.FontSize);
    f.setBold(t.FontBold);
    f.setItalic(t.FontItalic);
    f.setUnderline(t.FontUnderline);
    f.setStrikeOut(t.FontStrikethru);
    return f;
}

QSizeF measureTextMm(const TextObject &t)
{
    const QFontMetricsF fm(textFont(t));
    const double pxPerMm = screenPixelsPerMm();
    // The height is the font's, so an empty caption has width 0 but still a height.
    return {fm.horizontalAdvance(t.Caption) / pxPerMm, fm.height() / pxPerMm};
}
