// SPDX-License-Identifier: GPL-2.0-or-later
#include "elementdraw.h"

#include "barcodeencoder.h"
#include "labelpicture.h"

#include <algorithm>
#include <cmath>

// Turns frames, lines, pictures, font settings and barcode symbols into calls on a DrawingSurface,
// adding the label origin X, Y to an element's own position. Pen width, dash, fill and font are
// state kept by the surface, so a function sets what it needs first, and several restore a thin,
// solid, unfilled pen for the next caller. A frame's border width is worked out separately and
// passed in as device pixels. A code arrives already encoded; its modules are scaled to
// millimetres, either exactly or on a pixel grid.
int frameDrawWidth(const FrameObject &f, double surfaceTwipsPerPixel)
{
    // Written as a negation so that NaN also ends here, as well as zero and negative values.
    if (!(surfaceTwipsPerPixel > 0))
        return 1;
    // A border of 2 on a surface whose pixels are a quarter of the screen's size gives 8.
    const double w = f.BorderWidth * screenTwipsPerPixel() / surfaceTwipsPerPixel;
    if (!(w >= 1))
        return 1;
    // Halves to the even neighbour, as assigning to a whole-number width does.
    return std::max(1, roundHalfEvenInt(std::min(w, 10000.0)));
}

void drawFrameElement(DrawingSurface &s, const FrameObject &f, double X, double Y, int drawWidthPx)
{
    const double x = X + f.Left, y = Y + f.Top;
    s.DrawWidth = std::max(1, drawWidthPx);
    s.FillColor = f.FillColor;
    s.FillStyle = f.isFilled() ? 0 : 1;
    if (f.Shape == 0) {
        s.Box(x, y, x + f.Width, y + f.Height, f.BorderColor);
    } else if (f.Shape == 2) {
        // The radius is half the longer side and the aspect is height over width: a 40 x 20 box
        // gives radius 20, aspect 0.5. A box without width cannot be divided by, so it passes a
        // huge aspect instead.
        const double r = f.Width > f.Height ? f.Width / 2.0 : f.Height / 2.0;
        const double aspect = f.Width != 0 ? double(f.Height) / double(f.Width) : 1.0;
        s.Circle(x + f.Width / 2.0, y + f.Height / 2.0, r, f.BorderColor, f.Width != 0 ? aspect : 1e9);
    }
    s.DrawWidth = 1;
    s.FillStyle = 1;
}

void drawLineElement(DrawingSurface &s, const LineObject &l, double X, double Y)
{
    // BorderStyle 1..5 becomes DrawStyle 0..4; a value outside that range, such as 0 or 6, falls
    // back to 0.
    const int style = l.BorderStyle - 1;
    s.DrawStyle = style >= 0 && style <= 4 ? style : 0;
    s.DrawWidth = 1;
    s.Line(X + l.X1, Y + l.Y1, X + l.X2, Y + l.Y2, l.BorderColor);
    s.DrawStyle = 0;
}

bool drawPictureElement(DrawingSurface &s, const PictureObject &p, double X, double Y)
{
    if (p.picture.isNull())
        return false;
    const double x = X + p.Left, y = Y + p.Top;
    if (p.Stretch)
        return s.PaintPicture(p.picture, x, y, double(p.Width), double(p.Height));
    return s.PaintPicture(p.picture, x, y);
}

void applyTextFont(DrawingSurface &s, const TextObject &t)
{
    // Small sizes first, so the face is chosen for the size it will be used at.
    if (t.FontSize < 8)
        s.FontSize = t.FontSize;
    // The font must be on the surface before the caller measures the string, since widths and
    // heights depend on it.
    s.FontName = t.FontName;
    s.FontSize = t.FontSize;
    s.FontBold = t.FontBold;
    s.FontItalic = t.FontItalic;
    s.FontUnderline = t.FontUnderline;
    s.FontStrikethru = t.FontStrikethru;
    s.ForeColor = t.ForeColor;
}

namespace {

// Millimetres of one device pixel of the surface.
double pixelMm(const DrawingSurface &s)
{
    // 15 twips per pixel give about 0.265 mm. The 0 for an unusable resolution tells
    // drawBarcodeElement that there is no grid to snap to.
    const double tpp = s.TwipsPerPixelX();
    return tpp > 0 ? tpp * kMmPerInch / kTwipsPerInch : 0;
}

// Module coordinates to surface mm along one axis.
struct Axis {
    double origin = 0, scale = 1, pixel = 0; // pixel > 0: snapped
    double at(double modules) const
    {
        // Origin and offset are rounded separately, so a module's offset in pixels is the same
        // wherever the symbol stands. With pixel 0.25, origin 10.1 and offset 0.5 this is (40 + 2)
        // * 0.25 = 10.5.
        const double mm = modules * scale;
        return pixel > 0 ? (std::round(origin / pixel) + std::round(mm / pixel)) * pixel : origin + mm;
    }
};

} // namespace

void drawBarcodeElement(DrawingSurface &s, const BarcodeObject &c, const BarcodeSymbol &sym, double X, double Y,
                        const QString &fontName, bool snap, double gridMm)
{
    // Also needed without snapping, to convert the pen width of rings.
    const double px = snap && gridMm > 0 ? gridMm : pixelMm(s);
    Axis ax{X + c.Left, sym.xScale, 0}, ay{Y + c.Top, sym.yScale, 0};
    if (snap && px > 0) {
        // Whole pixels per module come out a little smaller than the box: centred in it.
        // A linear code's bars keep the box's height; a square one keeps its shape.
        const double modulePx = std::max(1.0, std::floor(sym.xScale / px + 1e-6));
        const bool square = BarcodeEncoder::hasFixedRatio(c.Symbology);
        const double xs = modulePx * px, ys = square ? xs : sym.yScale;
        // 100 modules of 0.25 mm in a 30 mm box leave 5 mm, so the symbol starts 2.5 mm in.
        ax = {X + c.Left + (c.Width - sym.width * xs) / 2, xs, px};
        ay = {Y + c.Top + (square ? (c.Height - sym.height * ys) / 2 : 0.0), ys, px};
    }
    const OleColor color = c.ForeColor;
    // Snapped, the grid starts on a whole pixel: module edges fall on pixel edges.
    s.FilledBoxes(sym.bars, ax.at(0), ay.at(0), ax.scale, ay.scale, color);

    s.FilledPolygons(sym.hexagons, ax.at(0), ay.at(0), ax.scale, ay.scale, color);
    if (!sym.rings.isEmpty()) {
        s.FillStyle = 1;
        for (const BarcodeSymbol::Ring &r : sym.rings) {
            if (r.background)
                continue; // the ground is left unprinted
            const double width = r.w * ax.scale;
            // A pen of zero width is ruled out: a ring 0.6 mm thick on 0.25 mm pixels gets 2, a
            // very thin one 1.
            s.DrawWidth = px > 0 ? std::max(1, int(std::lround(width / px))) : 1;
            s.Circle(ax.at(r.x), ay.at(r.y), r.d / 2 * ax.scale, color, 1);
        }
        s.DrawWidth = 1;
    }

    if (!sym.texts.isEmpty()) {
        s.FontName = fontName;
        s.FontBold = s.FontItalic = s.FontUnderline = s.FontStrikethru = false;
        s.ForeColor = color;
        for (const BarcodeSymbol::Text &t : sym.texts) {
            const double sizeMm = t.size * ay.scale;
            // Millimetres to points: 2.54 mm is 7.2 pt. The size has to be set before the width is
            // measured for the alignment below.
            s.FontSize = float(std::clamp(sizeMm / kMmPerInch * 72.0, 1.0, 1000.0));
            const double w = s.TextWidth(t.text);
            double x = ax.at(t.x);
            if (t.align == 0)
                x -= w / 2;
            else if (t.align == 2)
                x -= w;
            // zint gives the baseline; the surface wants the text cell's top.
            s.CurrentX = x;
            s.CurrentY = ay.at(t.y) - 0.78 * s.TextHeight(t.text);
            s.Print(t.text, false);
        }
    }
    s.FillStyle = 1;
}

void drawBarcodeCross(DrawingSurface &s, const BarcodeObject &c, double X, double Y)
{
    constexpr OleColor red = 0x0000FF;
    const double x = X + c.Left, y = Y + c.Top;
    s.DrawWidth = 2;
    s.DrawStyle = 0;
    s.FillStyle = 1;
    s.Box(x, y, x + c.Width, y + c.Height, red);
    s.Line(x, y, x + c.Width, y + c.Height, red);
    s.Line(x, y + c.Height, x + c.Width, y, red);
    s.DrawWidth = 1;
}

void drawBarcodeSampleMark(DrawingSurface &s, const BarcodeObject &c, double X, double Y)
{
    const double x = X + c.Left, y = Y + c.Top;
    s.DrawWidth = 1;
    s.DrawStyle = 2;
    // No fill, because the walk calls this after the sample symbol is drawn and a filled box would
    // cover it.
    s.FillStyle = 1;
    s.Box(x, y, x + c.Width, y + c.Height, c.ForeColor);
    s.DrawStyle = 0;
}

void drawBarcodePlaceholder(DrawingSurface &s, const BarcodeObject &c, double X, double Y, const QString &fontName)
{
    const double x = X + c.Left, y = Y + c.Top;
    drawBarcodeSampleMark(s, c, X, Y);
    s.FontName = fontName;
    s.FontSize = 8;
    s.FontBold = s.FontItalic = s.FontUnderline = s.FontStrikethru = false;
    s.ForeColor = c.ForeColor;
    // The caption starts 1 mm inside the dotted box, clear of its edge.
    s.CurrentX = x + 1;
    s.CurrentY = y + 1;
    s.Print(c.Caption, false);
}
