// SPDX-License-Identifier: GPL-2.0-or-later
#include "drawingsurface.h"

#include <algorithm>

// Carries out the public drawing calls by passing each to a primitive of the concrete surface and
// then updating the current position. Primitives leave the position alone, so it moves alike on
// every surface. Font, colour and line settings are public fields that stay in force until
// changed; attributes and setAttributes save and restore them as a set, without the position.
DrawingAttributes DrawingSurface::attributes() const
{
    // Filled by position, so the order must match DrawingAttributes; two swapped bools would still
    // compile.
    return {FontName, FontSize, FontBold, FontItalic, FontUnderline, FontStrikethru,
            ForeColor, DrawWidth, DrawStyle, FillStyle, FillColor};
}

void DrawingSurface::setAttributes(const DrawingAttributes &a)
{
    FontName = a.fontName;
    FontSize = a.fontSize;
    FontBold = a.bold;
    FontItalic = a.italic;
    FontUnderline = a.underline;
    FontStrikethru = a.strike;
    ForeColor = a.foreColor;
    DrawWidth = a.drawWidth;
    DrawStyle = a.drawStyle;
    FillStyle = a.fillStyle;
    FillColor = a.fillColor;
}

void DrawingSurface::Print(const QString &s, bool lineEnd)
{
    // Drawn first, because the primitive needs the position from before the move.
    const double advance = drawText(s, CurrentX, CurrentY, lineEnd);
    if (lineEnd) {
        CurrentX = 0;
        // The line step is the height of an empty string, so it depends on the current font and
        // not on s.
        CurrentY += TextHeight(QString());
    } else {
        CurrentX += advance;
    }
}

void DrawingSurface::Tab(int column)
{
    tabbed(column);
    // Column 1 is the left edge.
    CurrentX = std::max(0, column - 1) * averageCharWidth();
}

void DrawingSurface::Line(double x1, double y1, double x2, double y2, OleColor color)
{
    drawLine(x1, y1, x2, y2, color);
    CurrentX = x2;
    CurrentY = y2;
}

void DrawingSurface::Box(double x1, double y1, double x2, double y2, OleColor color)
{
    drawBox(x1, y1, x2, y2, color);
    CurrentX = x2;
    CurrentY = y2;
}

void DrawingSurface::FilledBox(double x1, double y1, double x2, double y2, OleColor color)
{
    drawFilledBox(x1, y1, x2, y2, color);
    CurrentX = x2;
    CurrentY = y2;
}

void DrawingSurface::FilledBoxes(const QList<QRectF> &boxes, double x, double y, double sx, double sy,
                                 OleColor color)
{
    // Primitives are never called with an empty list, so an override may rely on at least one box.
    if (!boxes.isEmpty())
        drawFilledBoxes(boxes, x, y, sx, sy, color);
}

void DrawingSurface::FilledPolygons(const QList<QPolygonF> &polygons, double x, double y, double sx, double sy,
                                    OleColor color)
{
    if (!polygons.isEmpty())
        drawFilledPolygons(polygons, x, y, sx, sy, color);
}

void DrawingSurface::drawFilledBoxes(const QList<QRectF> &boxes, double x, double y, double sx, double sy,
                                     OleColor color)
{
    // With x = 10 and sx = 0.5, a box from 2 to 5 on the grid runs from 11 to 12.5 mm. Calling the
    // primitive and not FilledBox keeps the current position unchanged.
    for (const QRectF &b : boxes)
        drawFilledBox(x + b.left() * sx, y + b.top() * sy, x + b.right() * sx, y + b.bottom() * sy, color);
}

void DrawingSurface::Circle(double cx, double cy, double r, OleColor color, double aspect)
{
    // The position ends at the centre, not on the outline, so text placed afterwards needs its own
    // coordinates.
    drawCircle(cx, cy, r, color, aspect);
    CurrentX = cx;
    CurrentY = cy;
}

bool DrawingSurface::PaintPicture(const LabelPicture &pic, double x, double y, std::optional<double> w,
                                  std::optional<double> h)
{
    return drawPicture(pic, x, y, w, h);
}
