// SPDX-License-Identifier: GPL-2.0-or-later
#include "blockdraw.h"

// Measures and draws text blocks with the target surface's own font. Layout comes first:
// layoutTextBlockOn measures through the surface, and its result goes to drawTextBlockElement.
// Measuring changes the surface's font, so drawing sets it again at the size the layout chose.
void applyBlockFont(DrawingSurface &s, const TextBlockObject &b, float pointSize)
{
    // Small sizes first, so the face is chosen for the size it will be used at.
    if (pointSize < 8)
        s.FontSize = pointSize;
    s.FontName = b.FontName;
    s.FontSize = pointSize;
    s.FontBold = b.FontBold;
    s.FontItalic = b.FontItalic;
    s.FontUnderline = b.FontUnderline;
    s.FontStrikethru = false;
    s.ForeColor = b.ForeColor;
}

TextBlockLayout layoutTextBlockOn(DrawingSurface &s, const TextBlockObject &b, const QStringList &lines)
{
    TextBlockMeasure m;
    m.width = [&](const QString &text, float size) {
        applyBlockFont(s, b, size);
        return s.TextWidth(text);
    };
    m.lineHeight = [&](float size) {
        applyBlockFont(s, b, size);
        // A fixed sample with a capital and a descender, so the line height doesn't depend on the
        // block's text.
        return s.TextHeight(QStringLiteral("Ag"));
    };
    return layoutTextBlock(b, lines, m);
}

void drawTextBlockElement(DrawingSurface &s, const TextBlockObject &b, const TextBlockLayout &layout, double X,
                          double Y)
{
    applyBlockFont(s, b, layout.fontSize);
    for (const TextBlockLine &l : layout.lines) {
        // Each line has its own offset, so skipping an empty one doesn't move the rest.
        if (l.text.isEmpty())
            continue;
        s.CurrentX = X + b.Left + l.x;
        s.CurrentY = Y + b.Top + l.y;
        s.Print(l.text, false);
    }
}

void drawTextBlockFrame(DrawingSurface &s, const TextBlockObject &b, double X, double Y, bool cut)
{
    constexpr std::int32_t red = 0x0000FF;
    const double x = X + b.Left, y = Y + b.Top;
    s.DrawWidth = cut ? 2 : 1;
    s.DrawStyle = cut ? 0 : 2;
    // Transparent inside, so the frame doesn't paint over the text.
    s.FillStyle = 1;
    s.Box(x, y, x + b.Width, y + b.Height, cut ? red : b.ForeColor);
    // Width and style go back to 1 and solid, not to what the caller had set; FillStyle stays
    // transparent.
    s.DrawWidth = 1;
    s.DrawStyle = 0;
}
