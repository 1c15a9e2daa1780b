// SPDX-License-Identifier: GPL-2.0-or-later
// The device layer: what libwmf's player draws, kept as vector steps.

#include "wmfdevice.h"

#include "codepage1252.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPolygonF>
#include <QtEndian>
#include <QtMath>

#include <algorithm>
#include <cmath>

#include <libwmf/macro.h>

using namespace wmf::detail;

namespace {

// Turns the player's drawing callbacks into WmfStep entries of the output drawing, kept in call
// order for a later replay. installDevice hooks the cb functions into the player's table; those
// that draw find the recorder through api->device_data and end in add, mostly by way of shape,
// fill, text or drawBitmap. A step takes the recorder's clip at the moment it is added, so a clip
// change touches later steps only. The player's fonts and bitmaps hold raw pointers into the
// recorder's deques, so restart belongs before a run, not inside one.
QColor colorOf(const wmfRGB &c) { return QColor(c.r, c.g, c.b); }

} // namespace

// Needed before the scan and again before the playing run, or steps and pixel counts of the first
// would add to the second. nextFont goes back to 0 because the run creates its fonts from the
// start of the file again. fatal is kept, so a reason to stop outlives a restart.
void WmfRecorder::restart()
{
    out->m_steps.clear();
    clip.reset();
    nextFont = 0;
    fontInfos.clear();
    bitmaps.clear();
    bitmapPixels = 0;
}

// Past kMaxSteps the step is still appended and the reference stays valid, so callers need no
// check; fatal makes statusCheck end the run. Callers finish filling one step before they add the
// next.
WmfStep &WmfRecorder::add(WmfStep::Kind kind)
{
    if (out->m_steps.size() >= kMaxSteps && fatal.isEmpty())
        fatal = QStringLiteral("Die Metadatei enthält zu viele Zeichenbefehle.");
    out->m_steps.emplace_back();
    WmfStep &s = out->m_steps.back();
    s.kind = kind;
    // The clip is a shared pointer to a const path, so steps under the same clip share one path.
    s.clip = clip;
    return s;
}

// Only the black and white mix modes change the colour. R2_NOP, which paints nothing, is handled
// by penOf and brushOf before they come here.
QColor WmfRecorder::mixed(const wmfDC *dc, const wmfRGB &c)
{
    if (dc->ROPmode == R2_BLACK)
        return Qt::black;
    if (dc->ROPmode == R2_WHITE)
        return Qt::white;
    return colorOf(c);
}

QPen WmfRecorder::penOf(const wmfDC *dc)
{
    const wmfPen *pen = dc->pen;
    if (!pen || WMF_PEN_STYLE(pen) == PS_NULL || dc->ROPmode == R2_NOP)
        return QPen(Qt::NoPen);
    QPen p(mixed(dc, pen->lopnColor));
    // A width that is NaN or infinite becomes 0, which Qt draws as a one-pixel line at any scale;
    // others are held within 0 to 1e9.
    p.setWidthF(std::isfinite(pen->width) ? std::clamp(pen->width, 0.0, 1e9) : 0.0);
    switch (WMF_PEN_STYLE(pen)) {
    case PS_DASH: p.setStyle(Qt::DashLine); break;
    case PS_DOT: p.setStyle(Qt::DotLine); break;
    case PS_DASHDOT: p.setStyle(Qt::DashDotLine); break;
    case PS_DASHDOTDOT: p.setStyle(Qt::DashDotDotLine); break;
    default: p.setStyle(Qt::SolidLine);
    }
    switch (WMF_PEN_ENDCAP(pen)) {
    case PS_ENDCAP_SQUARE: p.setCapStyle(Qt::SquareCap); break;
    case PS_ENDCAP_FLAT: p.setCapStyle(Qt::FlatCap); break;
    default: p.setCapStyle(Qt::RoundCap);
    }
    switch (WMF_PEN_JOIN(pen)) {
    case PS_JOIN_BEVEL: p.setJoinStyle(Qt::BevelJoin); break;
    case PS_JOIN_MITER: p.setJoinStyle(Qt::MiterJoin); break;
    default: p.setJoinStyle(Qt::RoundJoin);
    }
    return p;
}

QBrush WmfRecorder::brushOf(const wmfDC *dc, const wmfBrush *b)
{
    if (!b || dc->ROPmode == R2_NOP)
        return QBrush(Qt::NoBrush);
    const QColor c = mixed(dc, b->lbColor);
    switch (b->lbStyle) {
    case BS_SOLID:
        return QBrush(c);
    case BS_HATCHED: {
        static const Qt::BrushStyle hatch[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                               Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        // lbHatch indexes the table of six patterns; 6 or more would read past its end and gives a
        // solid brush instead.
        return QBrush(c, b->lbHatch < 6 ? hatch[b->lbHatch] : Qt::SolidPattern);
    }
    case BS_PATTERN:
    case BS_DIBPATTERN:
    case BS_DIBPATTERNPT:
        // data points to a Bitmap in the recorder's deque. It is null when readBitmap could not
        // decode the pattern, and then the figure is not filled.
        if (b->bmp.data)
            return QBrush(static_cast<const Bitmap *>(b->bmp.data)->image);
        return QBrush(Qt::NoBrush);
    default:
        return QBrush(Qt::NoBrush);
    }
}

// Adds up to two steps, the background under a hatch and then the figure itself. The path comes by
// value because its fill rule is set here and it is moved into the last step.
void WmfRecorder::shape(const wmfDC *dc, QPainterPath path, bool filled)
{
    path.setFillRule(dc->polyfillmode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    const QBrush brush = filled ? brushOf(dc, dc->brush) : QBrush(Qt::NoBrush);
    // This range of the enum covers the hatch styles brushOf returns and leaves out solid and
    // texture brushes. In opaque mode the gaps of a hatch show the DC's background colour, so a
    // solid figure must go in first.
    if (brush.style() >= Qt::Dense1Pattern && brush.style() <= Qt::DiagCrossPattern
        && dc->bgmode == OPAQUE) {
        WmfStep &bg = add(WmfStep::Shape);
        bg.path = path;
        bg.brush = QBrush(colorOf(dc->bgcolor));
    }
    const QPen pen = penOf(dc);
    // A figure with neither outline nor filling adds no step and so does not count towards
    // kMaxSteps.
    if (pen.style() == Qt::NoPen && brush.style() == Qt::NoBrush)
        return;
    WmfStep &s = add(WmfStep::Shape);
    s.path = std::move(path);
    s.pen = pen;
    s.brush = brush;
}

// Leaves the step's default pen in place, so the area gets no outline.
void WmfRecorder::fill(const QPainterPath &path, const QBrush &brush)
{
    if (brush.style() == Qt::NoBrush)
        return;
    WmfStep &s = add(WmfStep::Shape);
    s.path = path;
    s.brush = brush;
}

// Maps the font on first use. map sets user_data on both of its ways out, so the pointer is valid
// here.
WmfRecorder::FontInfo &WmfRecorder::fontInfo(wmfFont *f)
{
    if (!f->user_data)
        map(f);
    return *static_cast<FontInfo *>(f->user_data);
}

void WmfRecorder::map(wmfFont *f)
{
    const QByteArray face = f->lfFaceName ? QByteArray(f->lfFaceName) : QByteArray();
    // Fonts come in file order; the player keeps only the height's size, the
    // record its sign: negative for the character height, positive for the cell.
    bool cell = true;
    // Face and size must both match before the entry is used up; otherwise nextFont stays and the
    // height counts as a cell height. A record height of -12 matches an lfHeight of 12 and gives
    // cell = false.
    if (fonts && nextFont < fonts->size() && (*fonts)[nextFont].face == face
        && std::abs(int((*fonts)[nextFont].height)) == int(f->lfHeight)) {
        cell = (*fonts)[nextFont].height > 0;
        ++nextFont;
    }
    FontInfo info;
    // QFont needs a GUI application. Without one an empty FontInfo is stored: advance then gives
    // 0, and text returns early for lack of metrics.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        fontInfos.push_back(info);
        f->user_data = &fontInfos.back();
        return;
    }
    QFont font(face.isEmpty() ? QStringLiteral("Arial") : fromCp1252(face));
    font.setPixelSize(int(kRefPx));
    // Weight 0 means no preference and becomes the normal 400; other values are held within 100 to
    // 900.
    const int weight = f->lfWeight == 0 ? 400 : std::clamp(int(f->lfWeight), 100, 900);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(f->lfItalic != 0);
    font.setUnderline(f->lfUnderline != 0);
    font.setStrikeOut(f->lfStrikeOut != 0);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    info.font = font;
    info.metrics = QFontMetricsF(font);
    const qreal cellPx = info.metrics->ascent() + info.metrics->descent();
    // A cell height covers ascent plus descent, so the em is smaller than it. With 90 + 25 = 115
    // px at the 100 px layout size the factor is 100 / 115, about 0.87; a character height is the
    // em itself and gets 1.
    info.emPerHeight = cell && cellPx > 0 ? kRefPx / cellPx : 1.0;
    // The deque keeps its elements in place when it grows at the end, which user_data relies on.
    fontInfos.push_back(info);
    f->user_data = &fontInfos.back();
}

float WmfRecorder::stringWidth(wmfFont *f, const char *str)
{
    FontInfo &fi = fontInfo(f);
    // Width at a height of one unit.
    return float(fi.advance(fromCp1252(QByteArray(str))) / kRefPx * fi.emPerHeight);
}

void WmfRecorder::text(wmfDrawText_t *t)
{
    if (!t->dc->font || !t->str || !std::isfinite(t->font_height) || t->font_height <= 0)
        return;
    wmfFont *f = t->dc->font;
    FontInfo &fi = fontInfo(f);
    if (!fi.metrics)
        return;
    const QString s = fromCp1252(QByteArray(t->str));
    if (s.isEmpty())
        return;
    // The sign is turned because the record's angle runs counterclockwise and QPainter's positive
    // angles clockwise.
    const double theta = -WMF_TEXT_ANGLE(f);
    const double c = std::cos(theta), sn = std::sin(theta);
    const quint16 align = t->dc->textalign;
    // Leads from the 100 px layout to the record's units: a height of 20 with emPerHeight 0.87
    // gives 0.174.
    const double scale = t->font_height * fi.emPerHeight / kRefPx;

    // The player puts a top-aligned text's baseline one font height down; put it
    // one ascent down instead, and honour bottom alignment, which it treats as baseline.
    QPointF at(t->pt.x, t->pt.y);
    if (!(align & TA_BASELINE))
        at -= QPointF(-t->font_height * sn, t->font_height * c);
    double down = 0;
    // The whole mask is compared because TA_BASELINE (24) contains the bit of TA_BOTTOM (8). The
    // test above, for any of the bits, is thus false for top alignment alone.
    if ((align & TA_BASELINE) == TA_BASELINE)
        down = 0;
    else if (align & TA_BOTTOM)
        down = -fi.metrics->descent() * scale;
    else
        down = fi.metrics->ascent() * scale;
    // (-sn, c) is the text's own downward direction, so turned text moves at right angles to its
    // baseline. Unturned top-aligned text at y = 100 with height 20 arrives at 120, goes back to
    // 100, and with an ascent of 90 at scale 0.174 ends at about 115.7.
    at += QPointF(-down * sn, down * c);

    // Filled before the text step is added, so that it lies beneath, and before the text's own
    // clip is set.
    if ((t->flags & ETO_OPAQUE) && t->BR.x > t->TL.x && t->BR.y > t->TL.y) {
        QPainterPath r;
        r.addRect(QRectF(QPointF(t->TL.x, t->TL.y), QPointF(t->BR.x, t->BR.y)));
        fill(r, QBrush(colorOf(t->dc->bgcolor)));
    }
    // The record's clip rectangle holds for this text alone: it is cut with the current clip for
    // one step, and the old clip comes back at the end.
    const auto saved = clip;
    if ((t->flags & ETO_CLIPPED) && t->BR.x > t->TL.x && t->BR.y > t->TL.y) {
        QPainterPath r;
        r.addRect(QRectF(QPointF(t->TL.x, t->TL.y), QPointF(t->BR.x, t->BR.y)));
        clip = std::make_shared<const QPainterPath>(clip ? clip->intersected(r) : r);
    }

    WmfStep &st = add(WmfStep::Text);
    st.text = s;
    st.font = *fi.font;
    st.color = colorOf(t->dc->textcolor);
    st.origin = at;
    st.angle = qRadiansToDegrees(theta);
    // Characters placed one by one arrive squeezed to their advance.
    const double base = f->lfHeight ? double(f->lfWidth) / double(f->lfHeight) : 1.0;
    // font_ratio is measured against the font's own width to height ratio. With lfWidth 10 and
    // lfHeight 20 the base is 0.5, so a ratio of 0.4 squeezes to 0.8. The clamp below lets
    // characters shrink but not stretch.
    const double squeeze = base > 0 && std::isfinite(t->font_ratio) && t->font_ratio > 0
        ? t->font_ratio / base : 1.0;
    st.scaleX = scale * std::clamp(squeeze, 0.01, 1.0);
    st.scaleY = scale;
    if (t->dc->bgmode == OPAQUE) {
        // Given in the unscaled layout, with the baseline at 0, because paint draws it under the
        // same scaling as the glyphs.
        st.background = QRectF(0, -fi.metrics->ascent(), fi.advance(s),
                               fi.metrics->ascent() + fi.metrics->descent());
        st.backgroundColor = colorOf(t->dc->bgcolor);
    }
    clip = saved;
}

// Puts a 14-byte BMP file header before the record's bitmap and lets Qt decode the result. data is
// cleared first, so an early return leaves an empty bitmap that drawBitmap and brushOf pass over.
void WmfRecorder::readBitmap(wmfBMP_Read_t *r)
{
    r->bmp.data = nullptr;
    r->bmp.width = r->bmp.height = 0;
    const long len = r->length;
    if (!r->buffer || len < 12)
        return;
    const char *d = reinterpret_cast<const char *>(r->buffer);
    const quint32 headerSize = u32(d);
    qint64 w = 0, h = 0;
    int bits = 0;
    quint32 compression = 0, colorsUsed = 0;
    int paletteEntry = 4;
    // The 12-byte header has 16-bit sizes and palette entries of 3 bytes; the longer ones have
    // 32-bit sizes and entries of 4.
    if (headerSize == 12) {
        w = u16(d + 4);
        h = s16(d + 6);
        bits = u16(d + 10);
        paletteEntry = 3;
    } else if (headerSize >= 40 && len >= 40) {
        w = qFromLittleEndian<qint32>(d + 4);
        h = qFromLittleEndian<qint32>(d + 8);
        bits = u16(d + 14);
        compression = u32(d + 16);
        colorsUsed = u32(d + 32);
    } else {
        return;
    }
    const qint64 absH = std::abs(h);
    if (w <= 0 || absH <= 0 || bits <= 0 || bits > 32)
        return;
    // Checked on the header's figures before decoding, so a huge size costs no memory. The sides
    // come first, which keeps the product from overflowing. Too large a picture ends the loading,
    // while an unreadable one is just left out.
    if (w > kMaxBitmapSide || absH > kMaxBitmapSide || w * absH > kMaxBitmapPixels
        || bitmapPixels + w * absH > kMaxTotalBitmapPixels) {
        fatal = QStringLiteral("Ein eingebettetes Bild der Metadatei ist mit %1 × %2 Bildpunkten zu groß.")
                    .arg(w).arg(absH);
        return;
    }
    qint64 palette = 0;
    // A count of 0, or one not below the maximum, means the full palette: 8 bits with 0 colours
    // used gives 256 * 4 = 1024 bytes, with 16 used 64 bytes.
    if (bits <= 8)
        palette = qint64(colorsUsed && colorsUsed < (1u << bits) ? colorsUsed : (1u << bits)) * paletteEntry;
    else if (colorsUsed && colorsUsed <= 256)
        palette = qint64(colorsUsed) * paletteEntry;
    qint64 masks = 0;
    // Only the 40-byte header has its colour masks behind it; longer headers hold them inside.
    if (headerSize == 40 && (compression == 3 || compression == 6))
        masks = compression == 3 ? 12 : 16;
    // Offset of the pixels within the record. A 40-byte header with a full 8-bit palette gives 40
    // + 0 + 1024 = 1064, written to the file header below as 1078.
    const qint64 bitsAt = qint64(headerSize) + masks + palette;
    if (bitsAt >= len)
        return;
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    qToLittleEndian<quint32>(quint32(14 + len), file.data() + 2);
    qToLittleEndian<quint32>(quint32(14 + bitsAt), file.data() + 10);
    file.append(d, len);
    QImage img = QImage::fromData(file, "BMP");
    if (img.isNull())
        return;
    bitmapPixels += qint64(img.width()) * img.height();
    // A positive height means the rows are stored from the bottom up. drawBitmap needs this later,
    // because the decoded image is upright either way.
    bitmaps.push_back({img.convertToFormat(QImage::Format_ARGB32), h > 0});
    r->bmp.data = &bitmaps.back();
    r->bmp.width = quint16(std::min(img.width(), 65535));
    r->bmp.height = quint16(std::min(img.height(), 65535));
}

void WmfRecorder::drawBitmap(wmfBMP_Draw_t *b)
{
    if (!b->bmp.data)
        return;
    const Bitmap &bm = *static_cast<const Bitmap *>(b->bmp.data);
    const int H = bm.image.height();
    // Rows of an upright bitmap count from its bottom.
    const int sy = bm.bottomUp ? H - b->crop.y - b->crop.h : b->crop.y;
    const QRectF src(b->crop.x, sy, b->crop.w, b->crop.h);
    const double w = std::abs(b->pixel_width) * b->crop.w, h = std::abs(b->pixel_height) * b->crop.h;
    if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0)
        return;
    WmfStep &s = add(WmfStep::Image);
    s.image = bm.image;
    s.source = src;
    s.target = QRectF(b->pt.x, b->pt.y, w, h);
    // For channels of 0 and 255 these modes match the bit operations: multiply gives AND, lighten
    // OR, difference XOR. Values in between come out only roughly alike. Other codes draw the
    // picture plainly.
    switch (b->type) {
    case 0x008800C6: s.mode = QPainter::CompositionMode_Multiply; break;  // SRCAND
    case 0x00EE0086: s.mode = QPainter::CompositionMode_Lighten; break;   // SRCPAINT
    case 0x00660046: s.mode = QPainter::CompositionMode_Difference; break; // SRCINVERT
    default: break;
    }
}

QRectF WmfRecorder::box(const wmfD_Coord &a, const wmfD_Coord &b)
{
    return QRectF(QPointF(a.x, a.y), QPointF(b.x, b.y)).normalized();
}

QPainterPath WmfRecorder::rects(const wmfPolyRectangle_t *r)
{
    QPainterPath path;
    // With the winding rule overlapping rectangles join; odd-even would cut holes where they
    // overlap.
    path.setFillRule(Qt::WindingFill);
    for (unsigned i = 0; i < r->count; ++i)
        path.addRect(box(r->TL[i], r->BR[i]));
    return path;
}

// Arcs run counterclockwise from the record's first radial to its second. The
// player hands them over relative to the centre, the first as `end`.
void WmfRecorder::arc(wmfDrawArc_t *a, int kind)
{
    const QRectF r = box(a->TL, a->BR);
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const double rx = r.width() / 2, ry = r.height() / 2;
    // y is negated because Qt's angles run counterclockwise on a y axis that points down. Dividing
    // by the radii turns the point into the angle on a circle, which arcTo expects for an ellipse.
    const auto angle = [&](const wmfD_Coord &p) {
        return qRadiansToDegrees(std::atan2(-p.y / ry, p.x / rx));
    };
    const double a0 = angle(a->end);
    double sweep = angle(a->start) - a0;
    // atan2 gives -180 to 180, so a sweep from 170 to -170 comes out as -340 and becomes 20. Equal
    // radials give 0 and become the full ellipse.
    if (sweep <= 0)
        sweep += 360;
    QPainterPath path;
    if (kind == 0) { // arc
        path.arcMoveTo(r, a0);
        path.arcTo(r, a0, sweep);
        shape(a->dc, path, false);
        return;
    }
    if (kind == 1) { // pie
        // Starting at the centre makes arcTo add the first straight edge, and closeSubpath the
        // second.
        path.moveTo(r.center());
        path.arcTo(r, a0, sweep);
    } else {         // chord
        path.arcMoveTo(r, a0);
        path.arcTo(r, a0, sweep);
    }
    path.closeSubpath();
    shape(a->dc, path, true);
}

namespace {

WmfRecorder *rec(wmfAPI *api) { return WmfRecorder::of(api); }

void cbPixel(wmfAPI *api, wmfDrawPixel_t *p)
{
    QPainterPath path;
    path.addRect(QRectF(p->pt.x, p->pt.y, std::abs(p->pixel_width), std::abs(p->pixel_height)));
    rec(api)->fill(path, QBrush(colorOf(p->color)));
}
void cbPie(wmfAPI *api, wmfDrawArc_t *a) { rec(api)->arc(a, 1); }
void cbChord(wmfAPI *api, wmfDrawArc_t *a) { rec(api)->arc(a, 2); }
void cbArc(wmfAPI *api, wmfDrawArc_t *a) { rec(api)->arc(a, 0); }
void cbEllipse(wmfAPI *api, wmfDrawArc_t *a)
{
    QPainterPath path;
    path.addEllipse(WmfRecorder::box(a->TL, a->BR));
    rec(api)->shape(a->dc, path, true);
}
void cbLine(wmfAPI *api, wmfDrawLine_t *l)
{
    QPainterPath path(QPointF(l->from.x, l->from.y));
    path.lineTo(l->to.x, l->to.y);
    rec(api)->shape(l->dc, path, false);
}
QPolygonF polygonOf(const wmfD_Coord *pt, unsigned count)
{
    QPolygonF poly;
    poly.reserve(int(count));
    for (unsigned i = 0; i < count; ++i)
        poly << QPointF(pt[i].x, pt[i].y);
    return poly;
}
void cbPolyline(wmfAPI *api, wmfPolyLine_t *l)
{
    if (!l->pt || l->count < 2)
        return;
    QPainterPath path;
    path.addPolygon(polygonOf(l->pt, l->count));
    rec(api)->shape(l->dc, path, false);
}
void cbPolygon(wmfAPI *api, wmfPolyLine_t *l)
{
    if (!l->pt || l->count < 2)
        return;
    QPainterPath path;
    path.addPolygon(polygonOf(l->pt, l->count));
    path.closeSubpath();
    rec(api)->shape(l->dc, path, true);
}
// The polygons go into one path, so that the DC's fill mode decides over overlaps and holes among
// them. Separate shapes would paint the holes over.
void cbPolyPolygon(wmfAPI *api, wmfPolyPoly_t *pp)
{
    if (!pp->pt || !pp->count)
        return;
    QPainterPath path;
    for (unsigned i = 0; i < pp->npoly; ++i) {
        if (!pp->pt[i] || pp->count[i] < 2)
            continue;
        path.addPolygon(polygonOf(pp->pt[i], pp->count[i]));
        path.closeSubpath();
    }
    rec(api)->shape(pp->dc, path, true);
}
void cbRectangle(wmfAPI *api, wmfDrawRectangle_t *r)
{
    QPainterPath path;
    const QRectF box = WmfRecorder::box(r->TL, r->BR);
    // width and height are the full axes of the corner ellipse, while Qt takes radii.
    if (r->width > 0 && r->height > 0)
        path.addRoundedRect(box, r->width / 2, r->height / 2);
    else
        path.addRect(box);
    rec(api)->shape(r->dc, path, true);
}
void cbRop(wmfAPI *api, wmfROP_Draw_t *r)
{
    QPainterPath path;
    path.addRect(WmfRecorder::box(r->TL, r->BR));
    switch (r->ROP) {
    case 0x00F00021: rec(api)->fill(path, WmfRecorder::brushOf(r->dc, r->dc->brush)); break; // PATCOPY
    case 0x00000042: rec(api)->fill(path, QBrush(Qt::black)); break;                     // BLACKNESS
    case 0x00FF0062: rec(api)->fill(path, QBrush(Qt::white)); break;                     // WHITENESS
    default: break; // raster operations on what lies below have no vector form
    }
}
void cbBmpDraw(wmfAPI *api, wmfBMP_Draw_t *b) { rec(api)->drawBitmap(b); }
void cbBmpRead(wmfAPI *api, wmfBMP_Read_t *r)
{
    WmfRecorder *R = rec(api);
    R->readBitmap(r);
    // A picture over the limits sets fatal; the error makes the player stop now instead of at its
    // next status check.
    if (!R->fatal.isEmpty())
        api->err = wmf_E_DeviceError;
}
void cbBmpFree(wmfAPI *, wmfBMP *) {} // the recorder owns the bitmaps
void cbText(wmfAPI *api, wmfDrawText_t *t) { rec(api)->text(t); }
void cbRegionFrame(wmfAPI *api, wmfPolyRectangle_t *r)
{
    WmfRecorder *R = rec(api);
    const QPainterPath region = WmfRecorder::rects(r);
    const QBrush brush = WmfRecorder::brushOf(r->dc, r->dc->brush);
    if (brush.style() == Qt::NoBrush || region.isEmpty())
        return;
    // The outline's inner half, as the frame lies inside the region.
    const auto saved = R->clip;
    R->clip = std::make_shared<const QPainterPath>(saved ? saved->intersected(region) : region);
    WmfStep &s = R->add(WmfStep::Shape);
    s.path = region;
    // The pen is centred on the outline and the clip removes its outer half, so a frame of 3 units
    // needs a pen of 6.
    const double w = 2.0 * std::max(r->width, r->height);
    s.pen = QPen(brush, std::isfinite(w) && w > 0 ? std::min(w, 1e9) : 0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    R->clip = saved;
}
void cbRegionPaint(wmfAPI *api, wmfPolyRectangle_t *r)
{
    if (r->dc->ROPmode == R2_NOT)
        return; // inverting what lies below
    rec(api)->fill(WmfRecorder::rects(r), WmfRecorder::brushOf(r->dc, r->dc->brush));
}
// Replaces the current clip rather than narrowing it. Steps already recorded keep the path they
// point to.
void cbRegionClip(wmfAPI *api, wmfPolyRectangle_t *r)
{
    WmfRecorder *R = rec(api);
    if (r->count == 0) {
        R->clip.reset();
    } else if (r->count > kMaxClipRects) {
        // Too many rectangles are replaced by their common bounds, which may show more than the
        // exact region but hides nothing of it.
        QRectF bounds;
        for (unsigned i = 0; i < r->count; ++i)
            bounds |= WmfRecorder::box(r->TL[i], r->BR[i]);
        QPainterPath path;
        path.addRect(bounds);
        R->clip = std::make_shared<const QPainterPath>(path);
    } else {
        R->clip = std::make_shared<const QPainterPath>(WmfRecorder::rects(r));
    }
}

} // namespace

namespace wmf::detail {

void fontMap(wmfAPI *api, wmfFont *f) { rec(api)->map(f); }
float fontWidth(wmfAPI *api, wmfFont *f, char *s) { return rec(api)->stringWidth(f, s); }

// play passes this as opts.function, so the table is filled while the player is being created.
void installDevice(wmfAPI *api)
{
    auto *fr = static_cast<wmfFunctionReference *>(api->function_reference);
    fr->draw_pixel = cbPixel;
    fr->draw_pie = cbPie;
    fr->draw_chord = cbChord;
    fr->draw_arc = cbArc;
    fr->draw_ellipse = cbEllipse;
    fr->draw_line = cbLine;
    fr->poly_line = cbPolyline;
    fr->draw_polygon = cbPolygon;
    fr->draw_polypolygon = cbPolyPolygon; // also keeps the player off its recursive fallback
    fr->draw_rectangle = cbRectangle;
    fr->rop_draw = cbRop;
    fr->bmp_draw = cbBmpDraw;
    fr->bmp_read = cbBmpRead;
    fr->bmp_free = cbBmpFree;
    fr->draw_text = cbText;
    fr->region_frame = cbRegionFrame;
    fr->region_paint = cbRegionPaint;
    fr->region_clip = cbRegionClip;
}

} // namespace wmf::detail
