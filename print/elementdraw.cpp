#include "elementdraw.h"

#include "labelpicture.h"

#include <cmath>

int frameDrawWidth(const FrameObject &f, double surfaceTwipsPerPixel)
{
    if (!(surfaceTwipsPerPixel > 0))
        return 1;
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
        const double r = f.Width > f.Height ? f.Width / 2.0 : f.Height / 2.0;
        const double aspect = f.Width != 0 ? double(f.Height) / double(f.Width) : 1.0;
        s.Circle(x + f.Width / 2.0, y + f.Height / 2.0, r, f.BorderColor, f.Width != 0 ? aspect : 1e9);
    }
    s.DrawWidth = 1;
    s.FillStyle = 1;
}

void drawLineElement(DrawingSurface &s, const LineObject &l, double X, double Y)
{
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
    s.FontName = t.FontName;
    s.FontSize = t.FontSize;
    s.FontBold = t.FontBold;
    s.FontItalic = t.FontItalic;
    s.FontUnderline = t.FontUnderline;
    s.FontStrikethru = t.FontStrikethru;
    s.ForeColor = t.ForeColor;
}
