// SPDX-License-Identifier: GPL-2.0-or-later
#include "dragcontroller.h"

#include "documenthistory.h"
#include "editingcontext.h"
#include "editstate.h"
#include "elementmoves.h"
#include "kindregistry.h"
#include "labelview.h"
#include "pointerconfinement.h"
#include "selection.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>

namespace {

// A kind that has no DesignerKind yields an empty string, so callers can pass the result on
// without a null check.
QString kindText(ElementKind kind)
{
    const DesignerKind *k = designerKind(kind);
    return k ? QString::fromUtf8(k->pointerText) : QString();
}

// Kinds read to the back lie there after a drop; everything else comes to the front.
bool dropsBehind(ElementKind kind)
{
    // visitKind may meet a kind it has no type for; the initial false then sends the element to
    // the front.
    bool behind = false;
    visitKind(kind, [&]<class T>(std::type_identity<T>) { behind = ElementDescriptor<T>::behind; });
    return behind;
}

const QString kMoveStep = QStringLiteral("Verschieben");

} // namespace

// Selection gets no QObject parent here, so the destructor has to delete it.
DragController::DragController(EditingContext &ctx, QObject *parent)
    : QObject(parent), m_ctx(ctx), m_selection(new Selection(ctx))
{
}

DragController::~DragController() { delete m_selection; }

// The counter goes up before use, so the first key is "drag#1" and no two drags of this controller
// share one.
QString DragController::newStepKey() { return QStringLiteral("drag#%1").arg(++m_serial); }

// The right and bottom edges do not count: on a label 50 mm wide, x = 49.99 is on it and x = 50 is
// not. nudgePlaced() relies on this when it clamps.
bool DragController::onLabel(QPointF mm) const
{
    const LabelDocument &doc = m_ctx.document();
    return mm.x() >= 0 && mm.y() >= 0 && mm.x() < doc.sheet.LabelWidth && mm.y() < doc.sheet.LabelHeight;
}

ElementRef DragController::targetAt(QPointF mm) const
{
    // The dragged element cannot take its own drop: look past it.
    return m_ctx.view().hitTest(mm, m_source);
}

// Confinement works in whole screen pixels, so the point goes from millimetres to global pixels
// and back. A point that needed no correction is returned as it came, which keeps the fraction
// that toPoint() rounds away.
QPointF DragController::confined(QPointF mm) const
{
    PointerConfinement &c = m_ctx.confinement();
    if (!c.isActive())
        return mm;
    QWidget *lbl = m_ctx.view().picLbl();
    const double ppm = m_ctx.view().labelPpm();
    const QPoint global = lbl->mapToGlobal(QPointF(mm * ppm)).toPoint();
    const QPoint inside = c.keepInside(global);
    if (inside == global)
        return mm;
    return QPointF(lbl->mapFromGlobal(inside)) / ppm;
}

void DragController::startPlacing(ElementRef ref, const QString &stepKey)
{
    // begin() overwrites m_source; without ending the earlier drag first, its element could stay
    // hidden and its cursor confinement would not be released.
    if (isDragging())
        cancel();
    begin(ref, Mode::Placing, stepKey);
    // The next click anywhere in the window drops it; until then every move reaches the label.
    qApp->installEventFilter(this);
}

bool DragController::eventFilter(QObject *watched, QEvent *e)
{
    const QEvent::Type t = e->type();
    if (m_mode != Mode::Placing || !watched->isWidgetType()
        || (t != QEvent::MouseMove && t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease
            && t != QEvent::MouseButtonDblClick))
        return false;
    QWidget *lbl = m_ctx.view().picLbl();
    auto *w = static_cast<QWidget *>(watched);
    // The label's own events pass through to its normal handling, and other windows keep theirs.
    if (w == lbl || w->window() != lbl->window())
        return false;
    // Elsewhere in the window: the label sees it, in its own millimetres.
    const auto *me = static_cast<QMouseEvent *>(e);
    const QPointF mm = QPointF(lbl->mapFromGlobal(me->globalPosition())) / m_ctx.view().labelPpm();
    if (t == QEvent::MouseMove)
        moved(mm, me->buttons());
    else if (t == QEvent::MouseButtonPress)
        pressed(mm, me->button(), me->modifiers());
    // Releases and double clicks are swallowed too, so no other widget in this window reacts to
    // the mouse while an element is being placed.
    return true;
}

void DragController::begin(ElementRef ref, Mode mode, const QString &stepKey)
{
    m_source = ref;
    m_mode = mode;
    // Every edit of one drag passes this same key to the history, from the first move to
    // EndDrag().
    m_stepKey = stepKey.isEmpty() ? newStepKey() : stepKey;
    LabelView &view = m_ctx.view();
    const DesignerKind *kind = designerKind(ref.kind);
    if (kind && kind->hiddenWhileHeld) {
        // The element itself disappears while held and an outline of its bounds takes its place;
        // dragOver() moves the outline along and EndDrag() undoes both.
        view.setElementHidden(ref, true);
        view.setDragOutline(m_ctx.document().bounds(ref));
    }
    view.setSelectionMark(std::nullopt);
    view.picLbl()->setCursor(Qt::SizeAllCursor);
    m_ctx.confinement().ConfineCursor();
    emit dragStarted(ref);
}

void DragController::pressed(QPointF mm, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    // While placing, a press with any button drops the element, even off the label.
    if (m_mode == Mode::Placing) {
        drop(confined(mm));
        return;
    }
    if (m_mode == Mode::Dragging)
        return;
    if (!onLabel(mm))
        return;
    const ElementRef hit = m_ctx.view().hitTest(mm);
    if (hit.isNone()) {
        m_selection->pressOnLabel(button);
        return;
    }
    // The grab point is handed over relative to the element's corner: a press at (12, 7) on bounds
    // starting at (10, 5) gives (2, 2).
    const QRectF b = m_ctx.document().bounds(hit);
    if (m_selection->SelectObject(hit, button, mods, mm - b.topLeft()))
        begin(hit, Mode::Dragging, QString());
}

void DragController::moved(QPointF mm, Qt::MouseButtons buttons)
{
    // A real mouse move overrides the keyboard's pointer; the next nudge starts again from where
    // the element stands.
    m_keyPointer.reset();
    if (m_mode == Mode::Idle) {
        hover(mm);
        return;
    }
    if (m_mode == Mode::Dragging && !(buttons & Qt::LeftButton)) {
        // The release went elsewhere (another window took it): drop where the pointer is.
        drop(confined(mm));
        return;
    }
    dragOver(confined(mm));
}

void DragController::released(QPointF mm, Qt::MouseButton button)
{
    if (m_mode == Mode::Dragging && button == Qt::LeftButton)
        drop(confined(mm));
}

void DragController::hover(QPointF mm)
{
    LabelView &view = m_ctx.view();
    const ElementRef hit = onLabel(mm) ? view.hitTest(mm) : ElementRef{};
    m_ctx.ShowPointerPosition(mm);
    m_ctx.ShowPointerKind(kindText(hit.kind));
    view.picLbl()->setCursor(hit.isNone() ? Qt::CrossCursor : Qt::ArrowCursor);
}

void DragController::dragOver(QPointF mm)
{
    LabelView &view = m_ctx.view();
    QWidget *lbl = view.picLbl();
    // Returning before the edit leaves the element at its last accepted position, though the
    // pointer has moved on.
    if (!onLabel(mm) || !targetAt(mm).isNone()) {
        // Over another element (or off the label) the element stands still.
        lbl->setCursor(Qt::ForbiddenCursor);
        return;
    }
    lbl->setCursor(Qt::SizeAllCursor);
    const QPointF g = m_ctx.editState().GrabOffset();
    const DesignerKind *kind = designerKind(m_source.kind);
    const float display = kind && kind->pointerOffset ? kind->pointerOffset(m_ctx.document(), m_source.index) : 0;
    // Shows the element's position rather than the pointer's: pointer x 30 with a grab offset of 2
    // and no display offset reads 28.
    m_ctx.ShowPointerPosition(QPointF(mm.x() - g.x() + display, mm.y() - g.y()));
    view.setSelectionMark(std::nullopt);
    m_ctx.history().edit(kMoveStep, [&] { moveElementTo(m_ctx.document(), m_ctx.editState(), m_source, mm); },
                         m_stepKey);
    if (kind && kind->hiddenWhileHeld)
        view.setDragOutline(m_ctx.document().bounds(m_source));
}

void DragController::drop(QPointF mm)
{
    // EndDrag() clears m_source, so the reference is copied first; targetAt() also needs m_source
    // still set to look past the held element.
    const ElementRef ref = m_source;
    const bool onBackground = onLabel(mm) && targetAt(mm).isNone();
    LabelDocument &doc = m_ctx.document();
    EditState &state = m_ctx.editState();
    m_ctx.history().edit(kMoveStep, [&] {
        if (onBackground)
            moveElementTo(doc, state, ref, mm);
        // Must run before the stacking calls below: EndDrag() brings markable kinds to the front,
        // and a later sendToBack() has to win. A drop on another element or off the label skips
        // the move, but still ends the drag.
        EndDrag();
        if (!onBackground || !doc.contains(ref))
            return;
        state.setCurrent(ref);
        if (dropsBehind(ref.kind))
            doc.sendToBack(ref);
        else
            doc.bringToFront(ref);
        m_ctx.ShowObjectPanel();
    }, m_stepKey);
}

void DragController::EndDrag()
{
    const ElementRef ref = m_source;
    LabelView &view = m_ctx.view();
    QWidget *lbl = view.picLbl();
    if (m_mode == Mode::Placing)
        qApp->removeEventFilter(this);
    // Mode and source are reset before dragEnded is emitted, so its receivers already find the
    // controller idle.
    m_mode = Mode::Idle;
    m_keyPointer.reset();
    m_source = ElementRef{};
    lbl->setCursor(Qt::ArrowCursor);
    view.setDragOutline(std::nullopt);
    if (!ref.isNone())
        view.setElementHidden(ref, false);
    const DesignerKind *kind = designerKind(ref.kind);
    // The element may have been removed from the document during the drag, hence the contains()
    // check.
    if (kind && kind->markable && m_ctx.document().contains(ref))
        m_ctx.document().bringToFront(ref);
    m_ctx.confinement().release();
    emit dragEnded(ref);
}

// Inverse of the grab: the element's corner plus the grab offset gives the pointer position that
// would hold it there.
QPointF DragController::heldAt() const
{
    return placedCorner(m_ctx.document(), m_source) + m_ctx.editState().GrabOffset();
}

void DragController::nudgePlaced(QPointF deltaMm)
{
    if (m_mode != Mode::Placing)
        return;
    const LabelDocument &doc = m_ctx.document();
    // The keys' pointer stays on the label; it may pass over other elements.
    QPointF p = m_keyPointer.value_or(heldAt()) + deltaMm;
    // The 0.01 keeps the point inside onLabel()'s open edge: on a 50 mm label, 49.5 plus a step of
    // 1 becomes 49.99.
    p.setX(qBound(0.0, p.x(), double(doc.sheet.LabelWidth) - 0.01));
    p.setY(qBound(0.0, p.y(), double(doc.sheet.LabelHeight) - 0.01));
    // Stored even if dragOver() refuses the position, so repeated key presses can carry the
    // pointer across another element to free space beyond.
    m_keyPointer = p;
    dragOver(p);
}

void DragController::dropPlaced()
{
    if (m_mode != Mode::Placing)
        return;
    // Where the element stands now, so a refused last step does not jump it.
    const QPointF at = heldAt();
    m_keyPointer.reset();
    // (-1, -1) is off every label, so drop() ends the drag without moving the element.
    drop(onLabel(at) ? at : QPointF(-1, -1));
}

void DragController::cancel()
{
    m_keyPointer.reset();
    if (m_mode == Mode::Idle)
        return;
    // Nothing is moved back here: the element stays at its last accepted position. EndDrag() can
    // change the stacking order, so it runs as an edit under the drag's key.
    m_ctx.history().edit(kMoveStep, [&] { EndDrag(); }, m_stepKey);
}
