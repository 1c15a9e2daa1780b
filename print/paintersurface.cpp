#include "paintersurface.h"

#include "labelpicture.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTextLayout>

#include <cmath>

QColor oleToQColor(OleColor c)
{
    const auto u = static_cast<std::uint32_t>(c);
    return QColor(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
}

PainterSurface::PainterSurface(QPainter *painter, double dpiX, double dpiY, const QSizeF &areaMm)
    : m_painter(painter), m_area(areaMm)
{
    setResolution(dpiX, dpiY);
}

PainterSurface::~PainterSurface() = default;

void PainterSurface::setResolution(double dpiX, double dpiY)
{
    m_dpiX = dpiX > 0 ? dpiX : 96;
    m_dpiY = dpiY > 0 ? dpiY : 96;
    // A 1x1 image is enough: QFontMetricsF only reads its logical dpi.
    m_measureDevice = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    m_measureDevice.setDotsPerMeterX(qRound(m_dpiX / 0.0254));
    m_measureDevice.setDotsPerMeterY(qRound(m_dpiY / 0.0254));
    m_font.metrics.reset();
}

QFont PainterSurface::currentFont() const
{
    QFont f(FontName);
    if (FontSize > 0 && FontSize < 2000)
        f.setPointSizeF(FontSize);
    f.setBold(FontBold);
    f.setItalic(FontItalic);
    f.setUnderline(FontUnderline);
    f.setStrikeOut(FontStrikethru);
    return f;
}

const PainterSurface::FontEntry &PainterSurface::fontEntry()
{
    FontEntry &e = m_font;
    if (!e.metrics || e.size != FontSize || e.name != FontName || e.bold != FontBold || e.italic != FontItalic
        || e.underline != FontUnderline || e.strike != FontStrikethru) {
        e.name = FontName;
        e.size = FontSize;
        e.bold = FontBold;
        e.italic = FontItalic;
        e.underline = FontUnderline;
        e.strike = FontStrikethru;
        e.font = currentFont();
        e.metrics.emplace(e.font, &m_measureDevice);
    }
    return e;
}

double PainterSurface::TextWidth(const QString &s)
{
    return fontEntry().metrics->horizontalAdvance(s) * kMmPerInch / m_dpiX;
}

double PainterSurface::TextHeight(const QString &s)
{
    const int lines = std::max<qsizetype>(1, s.count(QLatin1Char('\n')) + 1);
    return fontEntry().metrics->height() * lines * kMmPerInch / m_dpiY;
}

double PainterSurface::drawText(const QString &s, double x, double y, bool lineEnd)
{
    const FontEntry &fe = fontEntry();
    const QFontMetricsF &fm = *fe.metrics;
    bool blank = true;
    for (QChar ch : s)
        if (!ch.isSpace()) {
            blank = false;
            break;
        }
    // Blanks draw nothing but still open the page, as any output does.
    QPainter *p = drawingPainter();
    double advance = 0;
    if (p && !blank) {
        // One shaping serves both the drawing and the advance.
        QTextLayout layout(s, fe.font, &m_measureDevice);
        layout.setCacheEnabled(true); // draw with the glyphs the layout shaped
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        advance = line.isValid() ? line.horizontalAdvance() : fm.horizontalAdvance(s);
        const QColor color = oleToQColor(ForeColor);
        if (p->pen().style() != Qt::SolidLine || p->pen().color() != color || p->pen().widthF() != 0)
            p->setPen(QPen(color, 0));
        p->setBackgroundMode(Qt::TransparentMode);
        layout.draw(p, QPointF(toPxX(x), toPxY(y) + fm.ascent() - (line.isValid() ? line.ascent() : fm.ascent())));
    } else if (!lineEnd) {
        advance = fm.horizontalAdvance(s);
    }
    return advance * kMmPerInch / m_dpiX;
}

double PainterSurface::averageCharWidth()
{
    return fontEntry().metrics->averageCharWidth() * kMmPerInch / m_dpiX;
}

QPen PainterSurface::currentPen(OleColor color) const
{
    QPen pen(oleToQColor(color));
    pen.setWidthF(std::max(1, DrawWidth));
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    switch (DrawStyle) {
    case 1: pen.setStyle(Qt::DashLine); break;
    case 2: pen.setStyle(Qt::DotLine); break;
    case 3: pen.setStyle(Qt::DashDotLine); break;
    case 4: pen.setStyle(Qt::DashDotDotLine); break;
    default: pen.setStyle(Qt::SolidLine); break;
    }
    if (pen.style() != Qt::SolidLine) {
        // Qt measures dashes in pen widths: at a printer's resolution a one-pixel
        // dash would shrink to a grey solid line. Keep them as long as on the screen.
        const double screenDpi = screenPixelsPerMm() * kMmPerInch;
        const double scale = m_dpiX / screenDpi / pen.widthF();
        if (scale > 1) {
            QList<qreal> pattern = pen.dashPattern();
            for (qreal &v : pattern)
                v *= scale;
            pen.setDashPattern(pattern);
        }
    }
    return pen;
}

void PainterSurface::drawLine(double x1, double y1, double x2, double y2, OleColor color)
{
    QPainter *p = drawingPainter();
    if (!p)
        return;
    p->setPen(currentPen(color));
    p->drawLine(QPointF(toPxX(x1), toPxY(y1)), QPointF(toPxX(x2), toPxY(y2)));
}

void PainterSurface::drawBox(double x1, double y1, double x2, double y2, OleColor color)
{
    QPainter *p = drawingPainter();
    if (!p)
        return;
    const QRectF r = QRectF(QPointF(toPxX(x1), toPxY(y1)), QPointF(toPxX(x2), toPxY(y2))).normalized();
    p->setPen(currentPen(color));
    p->setBrush(FillStyle == 0 ? QBrush(oleToQColor(FillColor)) : QBrush(Qt::NoBrush));
    p->drawRect(r);
}

void PainterSurface::drawFilledBox(double x1, double y1, double x2, double y2, OleColor color)
{
    QPainter *p = drawingPainter();
    if (!p)
        return;
    const QRectF r = QRectF(QPointF(toPxX(x1), toPxY(y1)), QPointF(toPxX(x2), toPxY(y2))).normalized();
    p->fillRect(r, oleToQColor(color));
}

void PainterSurface::drawFilledBoxes(const QList<QRectF> &boxes, double x, double y, double sx, double sy,
                                     OleColor color)
{
    QPainter *p = drawingPainter();
    if (!p)
        return;
    // One fill in the grid's own units: a PDF then holds short whole numbers
    // for hundreds of bars, and a bitmap gets them on its pixels.
    p->save();
    p->translate(toPxX(x), toPxY(y));
    p->scale(sx * m_dpiX / kMmPerInch, sy * m_dpiY / kMmPerInch);
    p->setPen(Qt::NoPen);
    p->setBrush(oleToQColor(color));
    p->drawRects(boxes.constData(), int(boxes.size()));
    p->restore();
}

void PainterSurface::drawCircle(double cx, double cy, double r, OleColor color, double aspect)
{
    QPainter *p = drawingPainter();
    if (!p)
        return;
    if (std::isnan(aspect))
        aspect = 1;
    double rx = r, ry = r;
    if (aspect < 1)
        ry = r * std::max(0.0, aspect);
    else
        rx = std::isinf(aspect) ? 0 : r / aspect;
    p->setPen(currentPen(color));
    p->setBrush(FillStyle == 0 ? QBrush(oleToQColor(FillColor)) : QBrush(Qt::NoBrush));
    p->drawEllipse(QPointF(toPxX(cx), toPxY(cy)), rx * m_dpiX / kMmPerInch, ry * m_dpiY / kMmPerInch);
}

bool PainterSurface::drawPicture(const LabelPicture &pic, double x, double y, std::optional<double> w,
                                 std::optional<double> h)
{
    if (pic.isNull())
        return false;
    QPainter *p = drawingPainter();
    if (!p)
        return false;
    const QSizeF natural = pic.naturalSizeMm();
    const double wmm = w ? *w : natural.width();
    const double hmm = h ? *h : natural.height();
    const QRectF target(QPointF(toPxX(x), toPxY(y)), QPointF(toPxX(x + wmm), toPxY(y + hmm)));
    pic.draw(*p, target.normalized());
    return true;
}
