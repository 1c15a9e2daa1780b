// SPDX-License-Identifier: GPL-2.0-or-later
#include "paintersurface.h"

#include "labelpicture.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTextLayout>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

// Red sits in the lowest byte, blue in the third: 0xFF8000 gives red 0, green 128, blue 255. The
// top byte is ignored.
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

namespace {
// Fonts a surface keeps resolved; a label rarely uses more.
constexpr std::size_t kFonts = 8;
// Shaped texts per generation: the fixed texts and the values that repeat fit,
// a table's unique values pass through.
constexpr qsizetype kShapedTexts = 2048;

bool blankText(const QString &s)
{
    for (QChar ch : s)
        if (!ch.isSpace())
            return false;
    return true;
}
} // namespace

void PainterSurface::setResolution(double dpiX, double dpiY)
{
    // A resolution of 0 or less falls back to 96, because text widths and heights are divided by
    // it.
    m_dpiX = dpiX > 0 ? dpiX : 96;
    m_dpiY = dpiY > 0 ? dpiY : 96;
    // A 1x1 image is enough: QFontMetricsF only reads its logical dpi.
    m_measureDevice = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    m_measureDevice.setDotsPerMeterX(qRound(m_dpiX / 0.0254));
    m_measureDevice.setDotsPerMeterY(qRound(m_dpiY / 0.0254));
    // Kept fonts and shaped texts hold pixel sizes of the old resolution.
    forgetFonts();
}

void PainterSurface::forgetFonts()
{
    m_fonts.clear();
    m_shaped.clear();
    m_shapedOld.clear();
}

void PainterSurface::setShapedTextCache(bool on)
{
    m_shapedCache = on;
    m_shaped.clear();
    m_shapedOld.clear();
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

bool PainterSurface::FontEntry::matches(const DrawingSurface &s) const
{
    return size == s.FontSize && bold == s.FontBold && italic == s.FontItalic && underline == s.FontUnderline
        && strike == s.FontStrikethru && name == s.FontName;
}

// The most recently used font stands first, so a run of texts in one font ends at the first test.
// The reference is good until the entry is evicted, which takes a later call with a new font, or
// forgotten.
PainterSurface::FontEntry &PainterSurface::fontEntry()
{
    if (!m_fonts.empty() && m_fonts.front()->matches(*this))
        return *m_fonts.front();
    for (std::size_t i = 1; i < m_fonts.size(); ++i)
        if (m_fonts[i]->matches(*this)) {
            std::rotate(m_fonts.begin(), m_fonts.begin() + i, m_fonts.begin() + i + 1);
            return *m_fonts.front();
        }
    if (m_fonts.size() >= kFonts)
        m_fonts.pop_back(); // its shaped texts age out of the cache unused
    auto e = std::make_unique<FontEntry>();
    e->name = FontName;
    e->size = FontSize;
    e->bold = FontBold;
    e->italic = FontItalic;
    e->underline = FontUnderline;
    e->strike = FontStrikethru;
    // Keeps counting through forgetFonts(): a font that comes back gets a new serial and cannot
    // pick up texts shaped for its earlier entry.
    e->serial = ++m_fontSerial;
    // Resolved for the device once; a layout given this font keeps its engine.
    e->font = QFont(currentFont(), &m_measureDevice);
    e->metrics.emplace(e->font);
    e->height = e->metrics->height();
    e->ascent = e->metrics->ascent();
    e->layout = std::make_unique<QTextLayout>(QString(), e->font);
    e->layout->setCacheEnabled(true); // draw with the glyphs the layout shaped
    m_fonts.insert(m_fonts.begin(), std::move(e));
    return *m_fonts.front();
}

// Two generations bound the cache: when the current one holds 2048 texts it becomes the old one
// and the previous old one is dropped, so at most 4096 stay. A text found in the old generation
// moves to the current one and survives the next change. Use the reference before the next call,
// which may move or drop the entry.
PainterSurface::Shaped &PainterSurface::shapedEntry(FontEntry &fe, const QString &s)
{
    ShapedKey key{fe.serial, s};
    if (const auto it = m_shaped.find(key); it != m_shaped.end())
        return *it;
    if (m_shaped.size() >= kShapedTexts) {
        m_shapedOld = std::move(m_shaped);
        m_shaped.clear();
    }
    if (const auto old = m_shapedOld.find(key); old != m_shapedOld.end()) {
        Shaped moved = std::move(*old);
        m_shapedOld.erase(old);
        return m_shaped.insert(std::move(key), std::move(moved)).value();
    }
    return m_shaped.insert(std::move(key), Shaped()).value();
}

// The layout is shared by all texts of the font, so the returned line and fe.layout describe s
// only until the next call.
QTextLine PainterSurface::layOut(FontEntry &fe, const QString &s, Shaped &out)
{
    // One line, no wrapping: a label text is drawn as one run from its position.
    QTextLayout &layout = *fe.layout;
    layout.setText(s);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    out.measured = true;
    out.advance = line.isValid() ? line.horizontalAdvance() : fe.metrics->horizontalAdvance(s);
    // Puts the baseline where the font's own ascent would: with ascent 30 and a line ascent of 34,
    // as a taller fallback font can cause, top is -4 and the baseline still lies 30 below the
    // position.
    out.top = line.isValid() ? fe.ascent - line.ascent() : 0;
    return line;
}

double PainterSurface::TextWidth(const QString &s)
{
    FontEntry &fe = fontEntry();
    if (!m_shapedCache)
        return fe.metrics->horizontalAdvance(s) * kMmPerInch / m_dpiX;
    Shaped &e = shapedEntry(fe, s);
    if (!e.width)
        e.width = fe.metrics->horizontalAdvance(s);
    return *e.width * kMmPerInch / m_dpiX;
}

double PainterSurface::TextHeight(const QString &s)
{
    // An empty text has the height of one line, a text with one line break that of two.
    const int lines = std::max<qsizetype>(1, s.count(QLatin1Char('\n')) + 1);
    return fontEntry().height * lines * kMmPerInch / m_dpiY;
}

double PainterSurface::textAdvancePx(const QString &s, bool lineEnd)
{
    FontEntry &fe = fontEntry();
    if (blankText(s))
        return lineEnd ? 0 : fe.metrics->horizontalAdvance(s);
    if (!m_shapedCache) {
        Shaped once;
        layOut(fe, s, once);
        return once.advance;
    }
    Shaped &e = shapedEntry(fe, s);
    if (!e.measured)
        layOut(fe, s, e);
    return e.advance;
}

double PainterSurface::drawText(const QString &s, double x, double y, bool lineEnd)
{
    FontEntry &fe = fontEntry();
    // Blanks draw nothing but still open the page, as any output does.
    QPainter *p = drawingPainter();
    if (!p || blankText(s))
        return (lineEnd ? 0 : fe.metrics->horizontalAdvance(s)) * kMmPerInch / m_dpiX;

    // Underline and strike-out come from the layout's own drawing (glyph runs
    // would measure the stroke differently), stroked with a pen of its own.
    const bool decorated = fe.underline || fe.strike;
    const QColor color = oleToQColor(ForeColor);
    const QPen &pen = p->pen();
    // Glyphs are filled in the pen's colour and its width plays no part: any
    // solid pen of that colour serves, and the PDF gets no new pen state.
    if (pen.style() != Qt::SolidLine || pen.color() != color || (decorated && pen != QPen(color, 0)))
        p->setPen(QPen(color, 0));
    p->setBackgroundMode(Qt::TransparentMode);

    if (!m_shapedCache || decorated) {
        Shaped once;
        layOut(fe, s, once);
        fe.layout->draw(p, QPointF(toPxX(x), toPxY(y) + once.top));
        return once.advance * kMmPerInch / m_dpiX;
    }
    Shaped &e = shapedEntry(fe, s);
    // The first drawing of a text goes through the layout and only sets drawn; the second shapes
    // it again and keeps the glyph runs; from the third on the runs are drawn without shaping. A
    // text drawn once thus costs no stored runs.
    if (!e.hasRuns) {
        // Needed even when the entry is already measured: the shared layout may hold another text
        // by now.
        const QTextLine line = layOut(fe, s, e);
        if (!e.drawn) {
            e.drawn = true;
            fe.layout->draw(p, QPointF(toPxX(x), toPxY(y) + e.top));
            return e.advance * kMmPerInch / m_dpiX;
        }
        if (line.isValid())
            e.runs = line.glyphRuns();
        e.hasRuns = true;
    }
    const QPointF at(toPxX(x), toPxY(y) + e.top);
    for (const QGlyphRun &run : std::as_const(e.runs))
        p->drawGlyphRun(at, run);
    return e.advance * kMmPerInch / m_dpiX;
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
        // Pattern units are multiplied by the pen width when drawn, hence the division by it. At
        // 600 dpi against a 96 dpi screen a width of 1 gives 6.25 and a width of 2 gives 3.125,
        // both 6.25 pixels per unit. From a width of 7 on the pattern stays as it is.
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
    if (!p || boxes.isEmpty())
        return;
    // One fill in the grid's own units: a PDF then holds short whole numbers
    // for hundreds of bars, and a bitmap gets them on its pixels. Bars of one
    // top and one height (a linear code's) are drawn in units of that height:
    // each is then its left edge and width, the rest a 0 and a 1.
    const double top = boxes.front().top(), height = boxes.front().height();
    const bool oneRow = height > 0 && std::all_of(boxes.cbegin(), boxes.cend(), [&](const QRectF &b) {
        return b.top() == top && b.height() == height;
    });
    QVarLengthArray<QRectF, 128> bars;
    if (oneRow) {
        for (const QRectF &b : boxes)
            bars.append(QRectF(b.left(), 0, b.width(), 1));
        y += top * sy;
        sy *= height;
    }
    // The three settings put back by hand: a whole saved painter state costs
    // more than the bars of a small code.
    const QTransform world = p->worldTransform();
    const QPen pen = p->pen();
    const QBrush brush = p->brush();
    p->translate(toPxX(x), toPxY(y));
    p->scale(sx * m_dpiX / kMmPerInch, sy * m_dpiY / kMmPerInch);
    p->setPen(Qt::NoPen);
    p->setBrush(oleToQColor(color));
    if (oneRow)
        p->drawRects(bars.constData(), int(bars.size()));
    else
        p->drawRects(boxes.constData(), int(boxes.size()));
    p->setWorldTransform(world);
    p->setPen(pen);
    p->setBrush(brush);
}

void PainterSurface::drawFilledPolygons(const QList<QPolygonF> &polygons, double x, double y, double sx, double sy,
                                        OleColor color)
{
    QPainter *p = drawingPainter();
    if (!p)
        return;
    // Filled by the path's default odd-even rule: a polygon inside another one leaves a hole.
    QPainterPath path;
    for (const QPolygonF &poly : polygons)
        path.addPolygon(poly);
    p->save();
    p->translate(toPxX(x), toPxY(y));
    p->scale(sx * m_dpiX / kMmPerInch, sy * m_dpiY / kMmPerInch);
    p->setRenderHint(QPainter::Antialiasing, false);
    p->fillPath(path, oleToQColor(color));
    p->restore();
}

void PainterSurface::drawCircle(double cx, double cy, double r, OleColor color, double aspect)
{
    QPainter *p = drawingPainter();
    if (!p)
        return;
    // r is the longer half-axis: radius 10 with aspect 0.5 gives 10 by 5, with aspect 2 it gives 5
    // by 10. NaN stands for a circle, a negative aspect flattens to height 0, infinity to width 0.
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
    // Checked before asking for the painter, so a missing picture does not open a page.
    if (pic.isNull())
        return false;
    QPainter *p = drawingPainter();
    if (!p)
        return false;
    const QSizeF natural = pic.naturalSizeMm();
    // Each side falls back to its natural size by itself; giving only a width does not keep the
    // proportions.
    const double wmm = w ? *w : natural.width();
    const double hmm = h ? *h : natural.height();
    const QRectF target(QPointF(toPxX(x), toPxY(y)), QPointF(toPxX(x + wmm), toPxY(y + hmm)));
    pic.draw(*p, target.normalized());
    return true;
}
