// SPDX-License-Identifier: GPL-2.0-or-later
#include "rubberband.h"

#include "editingcontext.h"
#include "editstate.h"
#include "documenthistory.h"
#include "dragcontroller.h"
#include "labelview.h"
#include "pointerconfinement.h"
#include "units.h"
#include "userprompts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>

// Runs the band selection as a small state machine kept in m_phase. While it is idle the event
// filter only watches the corner box; a left click there calls start(), which puts the filter on
// the whole application. A press then leads from WaitPress to WaitMove, the first move fixes the
// anchor and begins Tracking, and the release calls finish(), which converts the band to
// millimetres and passes it to select(). Every way back to Idle goes through stop(), which takes
// off the filter and releases the pointer.
RubberBand::RubberBand(EditingContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx)
{
    ctx.view().picCorner()->installEventFilter(this);
    // The band's rectangle goes with band mode, however it ends.
    connect(&ctx.editState(), &EditState::bandModeChanged, this, [this](bool on) {
        if (!on && m_ctx.view().selectionMark())
            m_ctx.view().setSelectionMark(std::nullopt);
    });
    // Undo and redo put elements elsewhere than the rectangle shows.
    connect(&ctx.history(), &DocumentHistory::restored, this, [this] { m_ctx.editState().setBandMode(false); });
}

RubberBand::~RubberBand()
{
    if (m_phase != Phase::Idle)
        qApp->removeEventFilter(this);
}

RubberBand::Band RubberBand::toLabelMm(QPoint a, QPoint b, QPoint visibleTopLeft, double twipsPerPixelX,
                                       double twipsPerPixelY, double hValue, double vValue)
{
    // Rounds twice on purpose of the scale: first the offset to whole mm, then the sum with the
    // scroll value. At 15 twips a pixel, 100 pixels are 26.46 mm and become 26; with a scroll of
    // 0.5 the sum 26.5 gives 26, where a single rounding would give 27.
    auto mm = [](int px, int origin, double tpp, double scroll) {
        const double whole = roundHalfEven((px - origin) * tpp / kTwipsPerMm);
        return roundHalfEvenInt(whole + scroll);
    };
    const int xa = mm(a.x(), visibleTopLeft.x(), twipsPerPixelX, hValue);
    const int xb = mm(b.x(), visibleTopLeft.x(), twipsPerPixelX, hValue);
    const int ya = mm(a.y(), visibleTopLeft.y(), twipsPerPixelY, vValue);
    const int yb = mm(b.y(), visibleTopLeft.y(), twipsPerPixelY, vValue);
    // Sorting each pair lets the band be drawn in any direction and keeps the order that collect()
    // relies on.
    return {qMin(xa, xb), qMin(ya, yb), qMax(xa, xb), qMax(ya, yb)};
}

QList<ElementRef> RubberBand::collect(const LabelDocument &doc, const Band &band)
{
    QList<ElementRef> out;
    // The points are compared unrounded with the whole millimetres of the band, so one at 26.4
    // lies outside a band that ends at 26.
    auto take = [&](ElementKind kind, int index, float px, float py) {
        if (px >= band.x1 && px <= band.x2 && py >= band.y1 && py <= band.y2)
            out.append({kind, index});
    };
    // The kinds that go to the back first, then the others in file order; each by
    // the point its record is placed by. The background picture is no element and
    // is never collected.
    for (const bool behind : {true, false})
        forEachElementType([&]<class T>(std::type_identity<T>) {
            using D = ElementDescriptor<T>;
            // Every type is visited in both passes but taken in just one, so no element is
            // collected twice.
            if (D::behind != behind)
                return;
            for (int i : doc.indices(D::kind)) {
                const QPointF at = D::origin(doc.table<T>()[i]);
                take(D::kind, i, float(at.x()), float(at.y()));
            }
        });
    return out;
}

void RubberBand::setCornerColor(bool tracking)
{
    QWidget *corner = m_ctx.view().picCorner();
    QPalette pal = corner->palette();
    pal.setColor(QPalette::Window, tracking ? QColor(255, 0, 0) : QColor(0x80, 0x80, 0x80));
    corner->setPalette(pal);
    corner->update();
}

void RubberBand::start()
{
    // A second start would install the filter again, and an element drag uses the same pointer
    // confinement, so either one blocks a new band.
    if (m_phase != Phase::Idle || m_ctx.drag().isDragging())
        return;
    setCornerColor(true);
    LabelView &view = m_ctx.view();
    view.setSelectionMark(std::nullopt);
    m_ctx.editState().ClearMarks();
    m_ctx.prompts().processEvents();
    // This also computes the visible rectangle whose top-left corner finish() uses as the origin
    // for the conversion to millimetres.
    m_ctx.confinement().ConfineCursor();
    // Set before the filter goes in, so that the first event it sees is already handled by
    // track().
    m_phase = Phase::WaitPress;
    // The confinement holds the pointer on the label (an X11 grab, which a Qt
    // mouse grab would replace); the filter takes the program's input.
    qApp->installEventFilter(this);
    emit trackingChanged(true);
}

QPoint RubberBand::confined(QPointF global) const
{
    return m_ctx.confinement().keepInside(global.toPoint());
}

void RubberBand::showBand()
{
    QWidget *area = m_ctx.view().cspPaper()->viewport();
    // Made at the first band and reused. It is a child of the viewport, and the QPointer turns
    // null if it is deleted along with it, in which case a new one is made.
    if (!m_band) {
        m_band = new QRubberBand(QRubberBand::Rectangle, area);
        m_band->setObjectName(QStringLiteral("bandSelection"));
        m_band->setAccessibleName(QStringLiteral("Auswahlrahmen"));
    }
    // The corner may lie left of or above the anchor, which would give a negative size;
    // normalized() swaps the edges.
    m_band->setGeometry(QRect(area->mapFromGlobal(m_anchor), area->mapFromGlobal(m_corner)).normalized());
    m_band->show();
}

bool RubberBand::eventFilter(QObject *watched, QEvent *e)
{
    if (m_phase != Phase::Idle)
        return track(e);
    if (watched == m_ctx.view().picCorner() && e->type() == QEvent::MouseButtonRelease) {
        const auto *me = static_cast<QMouseEvent *>(e);
        // The button must be let go inside the box, so a press that slides off it starts nothing.
        if (me->button() == Qt::LeftButton && m_ctx.view().picCorner()->rect().contains(me->position().toPoint()))
            start();
    }
    return false;
}

bool RubberBand::track(QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        const auto *me = static_cast<QMouseEvent *>(e);
        if (m_phase == Phase::WaitPress && me->button() == Qt::LeftButton)
            m_phase = Phase::WaitMove;
        // Returning true swallows the event, here and in the other input cases, so a press on an
        // element does not select or drag it while the band is running.
        return true;
    }
    case QEvent::MouseMove: {
        const auto *me = static_cast<QMouseEvent *>(e);
        // The band starts where the pointer is at the first move, not at the press.
        if (m_phase == Phase::WaitMove) {
            m_anchor = m_corner = confined(me->globalPosition());
            m_phase = Phase::Tracking;
            showBand();
        } else if (m_phase == Phase::Tracking) {
            // The corner is stored confined, so a band drawn beyond the visible label ends at its
            // edge.
            m_corner = confined(me->globalPosition());
            showBand();
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // The band ends at the last move, not where the button is let go.
        const auto *me = static_cast<QMouseEvent *>(e);
        if (m_phase == Phase::Tracking && me->button() == Qt::LeftButton)
            finish();
        return true;
    }
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape)
            stop();
        return true;
    case QEvent::WindowDeactivate:
    case QEvent::ApplicationDeactivate:
        stop();
        // Passed on and not swallowed, because the windows themselves still have to learn that
        // they lost the focus.
        return false;
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyRelease:
    // Shortcuts are swallowed too, or a menu command could run in the middle of a band.
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
        return true;
    // Painting, timers and other events that are not input must get through, or the band itself
    // would not be drawn.
    default:
        return false;
    }
}

void RubberBand::stop()
{
    // Can be called at any time: without a band it does nothing, and no second
    // trackingChanged(false) goes out.
    if (m_phase == Phase::Idle)
        return;
    m_phase = Phase::Idle;
    qApp->removeEventFilter(this);
    if (m_band)
        m_band->hide();
    m_ctx.confinement().release();
    setCornerColor(false);
    emit trackingChanged(false);
}

void RubberBand::finish()
{
    const QPoint a = m_anchor, b = m_corner;
    const QPoint origin = m_ctx.confinement().VisibleLabelRect().topLeft();
    const ScrollContainer *csp = m_ctx.view().cspPaper();
    // Zoomed, a pixel of the label covers fewer twips.
    const double tpp = screenTwipsPerPixel() * 100.0 / m_ctx.view().zoomPercent();
    // Both axes use the same scale. If the screen has 15 twips a pixel, a zoom of 200 percent
    // makes it 7.5, so the same distance on the screen covers half as many millimetres.
    const Band band = toLabelMm(a, b, origin, tpp, tpp, csp->HValue(), csp->VValue());
    // Tracking ends before the selection is made, so the panel and view changes in select() happen
    // with the filter gone and the pointer free.
    stop();
    select(band);
}

void RubberBand::select(const Band &band)
{
    EditState &state = m_ctx.editState();
    const QList<ElementRef> refs = collect(m_ctx.document(), band);
    // Stored before the test for emptiness, so an empty band hands over an empty list as well.
    state.setBandSelection(refs);
    // An empty band leaves everything as it was, band mode included.
    if (refs.isEmpty())
        return;
    state.clearCurrent();
    m_ctx.ShowObjectPanel();
    state.setBandMode(true);
    state.setGrabOffset(QPointF(0, 0));
    // The mark comes after band mode is on, since the constructor's handler removes it whenever
    // that mode goes off. A band from 10, 5 to 40, 25 gives a rectangle at 10, 5 of 30 by 20 mm.
    m_ctx.view().setSelectionMark(QRectF(band.x1, band.y1, band.x2 - band.x1, band.y2 - band.y1), 1);
}
