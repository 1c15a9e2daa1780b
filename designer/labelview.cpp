// SPDX-License-Identifier: GPL-2.0-or-later
#include "labelview.h"

#include "kindregistry.h"
#include "labelaccessible.h"
#include "labelpicture.h"
#include "labelwalk.h"
#include "paintersurface.h"
#include "samplerecord.h"
#include "units.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace {

// Scroll bars count in tenths of a millimetre.
constexpr double kUnitsPerMm = 10.0;

// Without auto fill a child widget lets its parent show through, and the palette colour would have
// no effect.
void setBackground(QWidget *w, const QColor &c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

} // namespace

// ---------------------------------------------------------------------------

LabelCanvas::LabelCanvas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("picLbl"));
    setAccessibleName(QStringLiteral("Label"));
    setCursor(Qt::CrossCursor);
    // Focused, the arrow keys move the current element. Tab reaches it; a click
    // does not take the focus, so the caption keeps it after a drop and a
    // step is not broken by a focus change in the middle of a drag.
    setFocusPolicy(Qt::TabFocus);
    // Qt no longer clears the widget before painting, so the paint code has to cover the whole
    // exposed area; paintLabel and the fallback below both fill it with white.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves are reported without a button held as well; mouseMoved then carries no buttons.
    setMouseTracking(true);
    // The designer's keys go where the focus is; the label takes it back from hidden panels.
    setFocusPolicy(Qt::ClickFocus);
}

void LabelCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (painter)
        painter(p);
    else
        p.fillRect(rect(), Qt::white);
}

// The real-size scale applies until a scale above zero is set. The mouse events divide by this
// value, so their signals carry label millimetres: at 4 pixels per mm, pixel 80 is sent as 20 mm.
double LabelCanvas::pixelsPerMm() const { return scale > 0 ? scale : LabelView::ppm(); }

void LabelCanvas::mousePressEvent(QMouseEvent *e)
{
    emit mousePressed(e->position() / pixelsPerMm(), e->button(), e->modifiers());
}

void LabelCanvas::mouseMoveEvent(QMouseEvent *e)
{
    emit mouseMoved(e->position() / pixelsPerMm(), e->buttons());
}

void LabelCanvas::mouseReleaseEvent(QMouseEvent *e)
{
    emit mouseReleased(e->position() / pixelsPerMm(), e->button());
}

// ---------------------------------------------------------------------------

ScrollContainer::ScrollContainer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cspPaper"));
    m_viewport = new QWidget(this);
    m_viewport->setObjectName(QStringLiteral("cspPaperViewport"));
    setBackground(m_viewport, QColor(0xC0, 0xC0, 0xC0));
    m_h = new QScrollBar(Qt::Horizontal, this);
    m_h->setObjectName(QStringLiteral("cspPaperH"));
    m_h->setAccessibleName(QStringLiteral("Label waagerecht verschieben"));
    m_v = new QScrollBar(Qt::Vertical, this);
    m_v->setObjectName(QStringLiteral("cspPaperV"));
    m_v->setAccessibleName(QStringLiteral("Label senkrecht verschieben"));
    for (QScrollBar *b : {m_h, m_v}) {
        b->setSingleStep(int(kUnitsPerMm)); // one millimetre
        b->setRange(0, 0);
        b->hide();
        // Runs for changes by code as well as by the user, including a value clamped by a smaller
        // range. The content is moved first, so receivers of scrolled() find it in its new place.
        connect(b, &QScrollBar::valueChanged, this, [this] {
            placeContent();
            emit scrolled();
        });
    }
}

void ScrollContainer::setContent(QWidget *w)
{
    m_content = w;
    // Qt hides a widget when it gets a new parent, so content that was visible has to be shown
    // again by the caller.
    w->setParent(m_viewport);
    placeContent();
}

// The size is in millimetres and independent of the zoom; relayout turns it into pixels with the
// current scale.
void ScrollContainer::setVirtualSize(double w, double h)
{
    m_virtualW = w;
    m_virtualH = h;
    relayout();
}

double ScrollContainer::HValue() const { return m_h->value() / kUnitsPerMm; }
double ScrollContainer::VValue() const { return m_v->value() / kUnitsPerMm; }
// The scroll bar clamps to its range, so the virtual size and scale must be set before the
// position. 12.34 mm becomes 123 units and reads back as 12.3.
void ScrollContainer::setHValue(double mm) { m_h->setValue(int(std::lround(mm * kUnitsPerMm))); }
void ScrollContainer::setVValue(double mm) { m_v->setValue(int(std::lround(mm * kUnitsPerMm))); }

void ScrollContainer::setLargeChanges(double h, double v)
{
    m_hLarge = h;
    m_vLarge = v;
    // A page step is at least one unit, even where the distance given rounds to zero.
    m_h->setPageStep(qMax(1, int(std::lround(h * kUnitsPerMm))));
    m_v->setPageStep(qMax(1, int(std::lround(v * kUnitsPerMm))));
}

void ScrollContainer::setScale(double pixelsPerMm)
{
    // The bars count millimetres, so their values survive a new scale where the range allows;
    // relayout recomputes the ranges and moves the content to the matching pixels.
    m_scale = pixelsPerMm;
    relayout();
}

void ScrollContainer::resizeEvent(QResizeEvent *) { relayout(); }

void ScrollContainer::wheelEvent(QWheelEvent *e)
{
    const QPoint d = e->angleDelta();
    if (e->modifiers() & Qt::ControlModifier) {
        const int delta = d.y() ? d.y() : d.x();
        // The delta goes out as notches and may be a fraction: 60 gives 0.5. The position is
        // mapped to the viewport, the coordinates in which setZoom takes its anchor.
        if (delta != 0)
            emit zoomWheel(delta / 120.0, m_viewport->mapFrom(this, e->position()));
        e->accept();
        return;
    }
    // Shift turns a vertical wheel sideways; a mostly horizontal movement goes sideways by itself.
    // With Shift and no horizontal delta, the vertical one is used.
    const bool sideways = (e->modifiers() & Qt::ShiftModifier) || qAbs(d.x()) > qAbs(d.y());
    QScrollBar *bar = sideways ? m_h : m_v;
    const int steps = (sideways ? (d.x() ? d.x() : d.y()) : d.y()) / 120;
    // An ignored event goes on to the parent widget, so the wheel is not swallowed where there is
    // nothing to scroll.
    if (!bar->isVisible() || steps == 0) {
        e->ignore();
        return;
    }
    // Three millimetres a notch.
    bar->setValue(bar->value() - steps * 3 * bar->singleStep());
    e->accept();
}

// Decides which bars are needed, gives the viewport what is left, then sets the ranges and places
// the content. It runs after a change of size, virtual size or scale, as each of them can change
// the result.
void ScrollContainer::relayout()
{
    const double ppm = m_scale > 0 ? m_scale : LabelView::ppm();
    const int sbW = m_v->sizeHint().width();
    const int sbH = m_h->sizeHint().height();
    int w = width(), h = height();
    const double vw = m_virtualW * ppm, vh = m_virtualH * ppm;
    // Scroll bars only as needed; one bar can make the other one needed.
    bool needH = vw > w + 0.5, needV = vh > h + 0.5;
    if (needH && !needV)
        needV = vh > h - sbH + 0.5;
    if (needV && !needH)
        needH = vw > w - sbW + 0.5;
    if (needH)
        h -= sbH;
    if (needV)
        w -= sbW;
    // A container smaller than its bars would otherwise give negative sizes.
    w = qMax(0, w);
    h = qMax(0, h);
    m_viewport->setGeometry(0, 0, w, h);
    m_h->setGeometry(0, h, w, sbH);
    m_v->setGeometry(w, 0, sbW, h);
    m_h->setVisible(needH);
    m_v->setVisible(needV);
    // Rounded up so that the far edge can be reached: 101 hidden pixels at 4 per mm are 252.5
    // units, giving a maximum of 253. A bar that is not needed gets the range 0 to 0, which also
    // takes its value back to the start.
    m_h->setRange(0, needH ? qMax(0, int(std::ceil((vw - w) / ppm * kUnitsPerMm))) : 0);
    m_v->setRange(0, needV ? qMax(0, int(std::ceil((vh - h) / ppm * kUnitsPerMm))) : 0);
    // A range change moves the content just when it alters a value; this call covers a new scale
    // with unchanged values.
    placeContent();
}

void ScrollContainer::placeContent()
{
    if (!m_content)
        return;
    const double ppm = m_scale > 0 ? m_scale : LabelView::ppm();
    // Scrolling forward moves the content left and up. The offset is rounded to whole pixels: 12.3
    // mm at 4 pixels per mm is 49.2, so the content lies at -49.
    m_content->move(-int(std::lround(HValue() * ppm)), -int(std::lround(VValue() * ppm)));
}

// ---------------------------------------------------------------------------

LabelView::LabelView(LabelDocument &doc, QWidget *client) : QObject(client), m_doc(doc), m_client(client)
{
    m_corner = new QWidget(client);
    m_corner->setObjectName(QStringLiteral("picCorner"));
    m_corner->setAccessibleName(QStringLiteral("Auswahlrahmen aufziehen"));
    setBackground(m_corner, QColor(0x80, 0x80, 0x80));

    m_hLine = new RulerWidget(Qt::Horizontal, client);
    m_hLine->setObjectName(QStringLiteral("picHLine"));
    m_hLine->setAccessibleName(QStringLiteral("Lineal waagerecht"));
    m_vLine = new RulerWidget(Qt::Vertical, client);
    m_vLine->setObjectName(QStringLiteral("picVLine"));
    m_vLine->setAccessibleName(QStringLiteral("Lineal senkrecht"));

    m_paper = new QWidget(client);
    m_paper->setObjectName(QStringLiteral("picPaper"));
    m_paper->setAccessibleName(QStringLiteral("Papier"));
    setBackground(m_paper, QColor(0xC0, 0xC0, 0xC0));
    m_csp = new ScrollContainer(m_paper);
    installLabelAccessibility(); // before the label names itself and Qt makes its interface
    m_lbl = new LabelCanvas(m_csp->viewport()); // never a window of its own, not even for Qt's accessibility
    // The canvas's accessible interface reaches the document through owner and has no children to
    // report while it is null.
    m_lbl->owner = this;
    m_csp->setContent(m_lbl);
    m_lbl->painter = [this](QPainter &p) { paintLabel(p); };

    // These start hidden and have to be shown from outside. The scroll container is left out
    // because it lies in the paper and appears along with it. The casts give the list a single
    // element type.
    for (QWidget *w : {m_corner, static_cast<QWidget *>(m_hLine), static_cast<QWidget *>(m_vLine),
                       m_paper, static_cast<QWidget *>(m_lbl)})
        w->hide();

    // Moving a widget need not repaint the part already visible, but the rulers are brought up to
    // date in paintLabel, so a scroll has to ask for a repaint.
    connect(m_csp, &ScrollContainer::scrolled, this, [this] { m_lbl->update(); });

    auto changed = [this] { onDocumentChanged(); };
    connect(&doc, &LabelDocument::elementAdded, this, [this](ElementKind kind, int index) {
        // Remembers where the element was first drawn, so that its first change can repaint the
        // old place as well as the new one.
        m_shownAt.insert({kind, index}, m_doc.bounds({kind, index}));
        onDocumentChanged();
    });
    connect(&doc, &LabelDocument::elementChanged, this, &LabelView::onElementChanged);
    connect(&doc, &LabelDocument::elementRemoved, this, [this](ElementKind kind, int index) {
        // Both entries go with the element; a later one with the same kind and index would
        // otherwise start out hidden or with a stale place.
        m_hidden.remove({kind, index});
        m_shownAt.remove({kind, index});
        onDocumentChanged();
    });
    connect(&doc, &LabelDocument::stackingChanged, this, changed);
    connect(&doc, &LabelDocument::backgroundChanged, this, changed);
    connect(&doc, &LabelDocument::sheetChanged, this, changed);
    connect(&doc, &LabelDocument::cleared, this, [this] {
        // A cleared document has none of the old elements, so what was kept by element goes too.
        m_hidden.clear();
        m_shownAt.clear();
        onDocumentChanged();
    });
}

double LabelView::ppm() { return screenPixelsPerMm(); }
int LabelView::px(double mm) { return int(std::lround(mm * ppm())); }

void LabelView::placeCorner(QPointF originMm)
{
    const double x = originMm.x(), y = originMm.y();
    m_corner->setGeometry(px(x), px(y), px(5), px(5));
    // Rulers and paper keep their lengths; their positions follow the corner.
    m_hLine->setGeometry(px(x + 5), px(y), m_hLine->width(), px(5));
    m_vLine->setGeometry(px(x), px(y + 5), px(5), m_vLine->height());
    m_paper->move(px(x + 5), px(y + 5));
}

QRectF LabelView::cornerRectMm() const
{
    // Read back from whole pixels, so the result can differ slightly from what was set: 5 mm at
    // 3.78 pixels per mm is 19 pixels, which gives about 5.03 mm.
    const QRect r = m_corner->geometry();
    return QRectF(r.x() / ppm(), r.y() / ppm(), r.width() / ppm(), r.height() / ppm());
}

// A dimension that is not given keeps its present size. The scroll container fills the paper, and
// the rulers are resized along their length to match it.
void LabelView::setPaperSize(std::optional<double> widthMm, std::optional<double> heightMm)
{
    QSize s = m_paper->size();
    if (widthMm)
        s.setWidth(px(*widthMm));
    if (heightMm)
        s.setHeight(px(*heightMm));
    m_paper->resize(s);
    m_csp->setGeometry(0, 0, s.width(), s.height());
    m_vLine->resize(m_vLine->width(), s.height());
    m_hLine->resize(s.width(), m_hLine->height());
}

QRectF LabelView::paperRectMm() const
{
    const QRect r = m_paper->geometry();
    return QRectF(r.x() / ppm(), r.y() / ppm(), r.width() / ppm(), r.height() / ppm());
}

void LabelView::setLabelSize(double widthMm, double heightMm)
{
    // Kept in millimetres so that setZoom can size the canvas again without asking the document.
    m_labelMm = QSizeF(widthMm, heightMm);
    const double scale = labelPpm();
    // The canvas is never smaller than one pixel each way, even for a label of size zero.
    m_lbl->resize(qMax(1, int(std::lround(widthMm * scale))), qMax(1, int(std::lround(heightMm * scale))));
}

void LabelView::setZoom(int percent, std::optional<QPointF> anchor)
{
    percent = qBound(25, percent, 800);
    // Compared after clamping, so asking for 1000 percent at 800 does nothing and sends no
    // zoomChanged.
    if (percent == m_zoomPercent)
        return;
    // The label point under the anchor (the viewport's corner without one) stays there.
    const QPointF at = anchor.value_or(QPointF(0, 0));
    // The anchored point has to be worked out before m_zoomPercent changes, as labelPpm depends on
    // it. With 10 mm scrolled and the anchor at pixel 80, a scale of 4 gives 10 + 20 = 30 mm.
    const double oldScale = labelPpm();
    const QPointF labelMm(m_csp->HValue() + at.x() / oldScale, m_csp->VValue() + at.y() / oldScale);
    m_zoomPercent = percent;
    const double scale = labelPpm();
    m_lbl->scale = scale;
    // Has to come before the scroll position below: it recomputes the ranges, and the old ones
    // could clamp the new values.
    m_csp->setScale(scale);
    setLabelSize(m_labelMm.width(), m_labelMm.height());
    // Continuing the example, at a scale of 8 the anchor lies 10 mm into the view, so the scroll
    // becomes 30 - 10 = 20 mm and the point at 30 mm stays under it. Near an edge the bar's range
    // may limit this.
    m_csp->setHValue(labelMm.x() - at.x() / scale);
    m_csp->setVValue(labelMm.y() - at.y() / scale);
    DrawRulers(true);
    m_lbl->update();
    emit zoomChanged(percent);
}

// Both values are used in paintLabel, which draws a boundary line where they exceed the sheet's
// own margins.
void LabelView::setPrinterOffsets(double borderTop, double borderLeft)
{
    m_borderTop = borderTop;
    m_borderLeft = borderLeft;
    m_lbl->update();
}

void LabelView::DrawRulers(bool force)
{
    // At real size the rulers count whole millimetres; zoomed, they follow the scroll exactly.
    const double zoom = m_zoomPercent / 100.0;
    const auto scroll = [&](double v) { return m_zoomPercent == 100 ? roundHalfEven(v) : v; };
    m_hLine->draw(scroll(m_csp->HValue()), force, zoom);
    m_vLine->draw(scroll(m_csp->VValue()), force, zoom);
}

void LabelView::showPointerOnRulers(QPointF mm)
{
    const double h = m_csp->HValue(), v = m_csp->VValue();
    if (m_zoomPercent == 100) {
        // Real size: whole millimetres of the view, as the rulers are drawn.
        m_hLine->movePointerMark(roundHalfEvenInt(mm.x() - h));
        m_vLine->movePointerMark(roundHalfEvenInt(mm.y() - v));
        return;
    }
    // Here the label position is rounded and the exact scroll taken off afterwards, so the mark
    // sits on a whole millimetre of the label. For 12.7 mm with 2.3 mm scrolled this gives 10.7,
    // while the real-size branch gives 10.
    m_hLine->movePointerMark(roundHalfEven(mm.x()) - h);
    m_vLine->movePointerMark(roundHalfEven(mm.y()) - v);
}

void LabelView::repaintLabel() { m_lbl->update(); }

// Affects the view alone: the element stays in the document, but painting and hitTest pass over
// it.
void LabelView::setElementHidden(const ElementRef &ref, bool hidden)
{
    if (hidden)
        m_hidden.insert(ref);
    else
        m_hidden.remove(ref);
    m_lbl->update();
}

bool LabelView::isElementHidden(const ElementRef &ref) const
{
    return m_hidden.contains(ref);
}

void LabelView::setSelectionMark(std::optional<QRectF> rectMm, int width)
{
    if (rectMm == m_mark && width == m_markWidth)
        return;
    // The old area must be marked for repaint before m_mark is overwritten, or the former frame
    // would stay on the screen.
    updateMarkArea(m_mark);
    m_mark = rectMm;
    m_markWidth = width;
    updateMarkArea(m_mark);
}

void LabelView::onDocumentChanged() { m_lbl->update(); }

QRect LabelView::dirtyRect(ElementRef ref, const QRectF &mm) const
{
    // Room for what is drawn beyond the bounds: italics, dash caps, a frame's border in pixels.
    const double scale = labelPpm();
    int border = 2;
    // The kind may have no entry or no borderPixels function; the two spare pixels then remain.
    if (const DesignerKind *kind = designerKind(ref.kind); kind && kind->borderPixels)
        border += kind->borderPixels(m_doc, ref.index);
    // At 4 pixels per mm and without a border the margin is 10 pixels, so an element at 10, 5 mm
    // of 40 × 15 mm repaints 180 × 80 pixels from 30, 10.
    const double pad = 2 * scale + border;
    return QRectF(mm.x() * scale - pad, mm.y() * scale - pad, mm.width() * scale + 2 * pad,
                  mm.height() * scale + 2 * pad)
        .toAlignedRect();
}

void LabelView::onElementChanged(ElementKind kind, int index)
{
    // A moved or changed element repaints where it was and where it is, not the whole label.
    const ElementRef ref{kind, index};
    const QRectF now = m_doc.bounds(ref);
    const auto it = m_shownAt.find(ref);
    // With no known former place, or with null bounds now, there is no area to work out, so the
    // whole label is repainted.
    if (it == m_shownAt.end() || now.isNull()) {
        m_shownAt.insert(ref, now);
        m_lbl->update();
        return;
    }
    // Uses the old bounds, so they are replaced afterwards. The united rectangle also takes in
    // what lies between the two places.
    m_lbl->update(dirtyRect(ref, *it).united(dirtyRect(ref, now)));
    *it = now;
}

void LabelView::setDragOutline(std::optional<QRectF> rectMm)
{
    if (rectMm == m_dragOutline)
        return;
    // As with the selection mark, the area is repainted before and after the change, once for the
    // old outline and once for the new.
    updateMarkArea(m_dragOutline);
    m_dragOutline = rectMm;
    updateMarkArea(m_dragOutline);
}

void LabelView::updateMarkArea(const std::optional<QRectF> &mm)
{
    if (!mm)
        return;
    const double scale = labelPpm();
    // The margin is added after scaling and so is the same at any zoom. It is needed because half
    // the pen's width falls outside the rectangle.
    m_lbl->update(QRectF(mm->x() * scale, mm->y() * scale, mm->width() * scale, mm->height() * scale)
                      .toAlignedRect()
                      .adjusted(-4, -4, 4, 4));
}

void LabelView::setMarkedTexts(const QList<int> &texts)
{
    if (texts == m_markedTexts)
        return;
    m_markedTexts = texts;
    m_lbl->update();
}

// Goes through the stacking order twice from the top, first for overlays and then for plain
// bounds, so an overlay wins over a picture stacked above it. Hidden elements and the one to
// ignore are passed over in both rounds; with no hit the result is an empty reference.
ElementRef LabelView::hitTest(QPointF mm, ElementRef ignore) const
{
    auto inside = [&](const HitOverlay &o) {
        return QRectF(o.Left, o.Top, o.Width, o.Height).contains(mm);
    };
    // Overlays lie above everything; later overlays above earlier ones.
    const QList<ElementRef> &order = m_doc.stacking();
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        if (isElementHidden(*it) || *it == ignore)
            continue;
        // An element may have no overlay at present. If its kind is one that has overlays, the
        // second round skips it too and it cannot be hit.
        if (const std::optional<HitOverlay> o = m_doc.overlay(*it); o && inside(*o))
            return *it;
    }
    for (auto it = order.crbegin(); it != order.crend(); ++it) {
        if (isElementHidden(*it) || *it == ignore)
            continue;
        // Elements without an overlay are their own targets; the others only their overlays.
        if (!hasOverlay(it->kind) && m_doc.bounds(*it).contains(mm))
            return *it;
    }
    return {};
}

void LabelView::paintLabel(QPainter &p)
{
    // Repaint steps: rulers follow a scroll, then the count, then the content.
    DrawRulers(false);
    emit labelRepainted();

    const QSize size = m_lbl->size();
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);

    // Printer boundary lines, below the elements.
    const double scale = labelPpm();
    // Width 0 makes a cosmetic pen, one pixel wide at any scale.
    QPen dotted(oleToQColor(0xC0C0C0), 0, Qt::DotLine);
    p.setPen(dotted);
    // How far the printer's border reaches beyond the sheet's top margin, in whole millimetres; at
    // zero or less there is no line to draw. A border of 5 with a margin of 3 gives 2 mm.
    const int t = roundHalfEvenInt(m_borderTop - m_doc.sheet.BTop);
    if (t > 0) {
        // The half puts the line in the middle of a pixel row: 2 mm at 4 pixels per mm is drawn at
        // 8.5.
        const double y = std::floor(t * scale) + 0.5;
        p.drawLine(QPointF(0, y), QPointF(m_doc.sheet.LabelWidth * scale, y));
    }
    const int l = roundHalfEvenInt(m_borderLeft - m_doc.sheet.BLeft);
    if (l >= 1) {
        const double x = std::floor(l * scale) + 0.5;
        p.drawLine(QPointF(x, 0), QPointF(x, m_doc.sheet.LabelHeight * scale));
    }

    paintElements(p);

    // The dragged picture's outline.
    auto toPx = [scale](const QRectF &mm) {
        return QRectF(mm.x() * scale, mm.y() * scale, mm.width() * scale, mm.height() * scale);
    };
    if (m_dragOutline) {
        p.save();
        // With a black pen this mode inverts what lies beneath, so the outline shows on light and
        // dark content alike. The save and restore around it keep the mode from reaching later
        // drawing.
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(toPx(*m_dragOutline));
        p.restore();
    }

    if (m_mark) {
        const QRectF r(m_mark->x() * scale, m_mark->y() * scale, m_mark->width() * scale,
                       m_mark->height() * scale);
        p.save();
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        // In this mode the red pen comes out red on white and cyan on black. It is drawn last and
        // so lies over the elements and the drag outline.
        p.setPen(QPen(QColor(0xFF, 0, 0), m_markWidth, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.restore();
    }
}

QString LabelView::sampleCodeData(const BarcodeObject &code)
{
    // Without a complete link there is no record to look in, and the code shows its caption.
    if (!m_doc.LinkComplete)
        return code.Caption;
    const QStringList link{m_doc.link.DbType, m_doc.link.DbName, m_doc.link.DbTable, m_doc.filePath};
    // The first record is fetched again just when one of these four values changes, not at each
    // repaint.
    if (link != m_sampleLink) {
        m_sampleLink = link;
        m_sampleRecord = firstRecordSample(m_doc);
    }
    // The caption serves as the field name and is looked up in lower case, so the record's keys
    // have to be lower case as well. A missing or blank value falls back to the caption.
    const QString value = m_sampleRecord.value(code.Caption.toLower());
    return value.trimmed().isEmpty() ? code.Caption : value;
}

void LabelView::paintElements(QPainter &p)
{
    // Converts pixels per mm to dots per inch, so the zoom reaches the drawing as a higher
    // resolution: 4 pixels per mm are 101.6 dpi, and positions stay in millimetres.
    const double dpi = labelPpm() * kMmPerInch;
    PainterSurface s(&p, dpi, dpi, QSizeF(m_doc.sheet.LabelWidth, m_doc.sheet.LabelHeight));
    p.save();
    // Zoomed, pictures are scaled smoothly; at real size they keep today's pixels.
    if (m_zoomPercent != 100)
        p.setRenderHint(QPainter::SmoothPixmapTransform);
    WalkOptions o;
    o.skip = [this](ElementRef ref) { return isElementHidden(ref); };
    // Each typed value of a code is a symbol of its own: the cache starts over now and then.
    if (m_codes.cachedCount() > 256)
        m_codes.clear();
    // The cache belongs to the view and outlives this call, so repaints can reuse symbols already
    // encoded.
    o.encoder = &m_codes;
    // True size and place: modules may fall between pixels here.
    o.snapCodesToPixels = false;
    o.sampleCodeData = [this](int, const BarcodeObject &c) { return sampleCodeData(c); };
    // Marked texts carry a thin single-line border, in front of every element.
    o.markElement = [this](DrawingSurface &surface, ElementRef ref) {
        if (ref.kind == KindText && m_markedTexts.contains(ref.index)) {
            const QRectF r = m_doc.bounds(ref);
            // The surface holds style and width as state that Box draws with, so they are set
            // first and not left to whatever the last element used.
            surface.DrawStyle = 0;
            surface.DrawWidth = 1;
            surface.Box(r.left(), r.top(), r.right(), r.bottom(), ColorBlack);
        }
        if (markElement)
            markElement(surface, ref);
    };
    // The callbacks in o capture this and are needed just during this call; the render hint set
    // above applies until the restore below.
    drawLabelAsShown(m_doc, s, o);
    p.restore();
}
