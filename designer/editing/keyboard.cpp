// SPDX-License-Identifier: GPL-2.0-or-later
#include "keyboard.h"

#include "documenthistory.h"
#include "dragcontroller.h"
#include "duplicate.h"
#include "editingcontext.h"
#include "editstate.h"
#include "elementmoves.h"
#include "labelview.h"
#include "settings.h"
#include "userprompts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPoint>

#include <optional>

// Turns key presses into edits of the label, with the state of the editor deciding what a key
// means. handleKey tries F2 first, then an element being placed, then the current element when no
// band is in force, and last the band. Moves go through moveElementTo inside a history edit, under
// a key from moveKey that lets a held arrow stay one step.
KeyboardEditing::KeyboardEditing(EditingContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx) {}

// The step of an arrow key in whole mm; none for other keys.
static std::optional<QPoint> arrowStep(int key, int step)
{
    switch (key) {
    case Qt::Key_Left:
        return QPoint(-step, 0);
    case Qt::Key_Right:
        return QPoint(step, 0);
    case Qt::Key_Up:
        return QPoint(0, -step);
    case Qt::Key_Down:
        return QPoint(0, step);
    default:
        return std::nullopt;
    }
}

bool KeyboardEditing::handleKey(QKeyEvent *e)
{
    EditState &state = m_ctx.editState();
    const int key = e->key();
    if (key == Qt::Key_F2) {
        // A copy on the mouse is placed first.
        if (state.CurrentKind() == KindNone || m_ctx.drag().isDragging())
            return false;
        DuplicateObject(m_ctx);
        return true;
    }
    // One modifier is enough for the wide step, and several together still give 10.
    const bool wide = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const std::optional<QPoint> arrow = arrowStep(key, wide ? 10 : 1);
    // Checked before the band, so that arrows reach the element on the mouse first. Other keys,
    // Escape among them, are reported as unused here.
    if (m_ctx.drag().mode() == DragController::Mode::Placing) {
        if (arrow)
            m_ctx.drag().nudgePlaced(*arrow);
        else if (key == Qt::Key_Return || key == Qt::Key_Enter)
            m_ctx.drag().dropPlaced();
        return arrow || key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    if (!state.BandMode()) {
        // Only where the label view has the focus: elsewhere the arrows are the controls' own.
        if (!arrow || QApplication::focusWidget() != m_ctx.view().picLbl() || m_ctx.drag().isDragging()
            || state.CurrentKind() == KindNone)
            return false;
        moveCurrent(arrow->x(), arrow->y(), e->isAutoRepeat());
        return true;
    }
    if (arrow) {
        moveBand(arrow->x(), arrow->y(), e->isAutoRepeat());
        return true;
    }
    switch (key) {
    case Qt::Key_Delete:
        // A held Delete is still used up, but neither asks nor removes again.
        if (!e->isAutoRepeat())
            deleteBand();
        return true;
    case Qt::Key_Escape:
        endBand();
        return true;
    default:
        return false;
    }
}

void KeyboardEditing::moveBand(int dx, int dy, bool autoRepeat)
{
    EditState &state = m_ctx.editState();
    if (!state.BandMode())
        return;
    LabelDocument &doc = m_ctx.document();
    LabelView &view = m_ctx.view();
    if (const std::optional<QRectF> mark = view.selectionMark())
        view.setSelectionMark(mark->translated(dx, dy), 1);
    // Taken once for the whole band, so all its elements move in the same step.
    const QString stepKey = moveKey(QStringLiteral("band-move"), autoRepeat);
    // Each element goes to its held corner plus the step, less the grab
    // offset, in whole millimetres.
    m_ctx.history().edit(QStringLiteral("Verschieben"), [&] {
        for (const ElementRef &ref : state.BandSelection()) {
            if (!doc.contains(ref) || ref.isBackground())
                continue;
            moveElementTo(doc, state, ref, placedCorner(doc, ref) + QPointF(dx, dy));
        }
    }, stepKey);
    // The band itself stays in force, so the next arrow moves it again.
    state.clearCurrent();
}

QString KeyboardEditing::moveKey(const QString &what, bool autoRepeat)
{
    // A repeat keeps the stored key only if that key belongs to the same sort of move. A press
    // gives "band-move#1", its repeats give the same, and a following press on a single element
    // gives "key-move#2". The number keeps separate presses from merging.
    if (!autoRepeat || !m_moveKey.startsWith(what + u'#'))
        m_moveKey = what + QStringLiteral("#%1").arg(++m_serial);
    return m_moveKey;
}

void KeyboardEditing::moveCurrent(int dx, int dy, bool autoRepeat)
{
    EditState &state = m_ctx.editState();
    const ElementRef ref{state.CurrentKind(), state.CurrentObject()};
    LabelDocument &doc = m_ctx.document();
    if (ref.isNone() || ref.isBackground() || !doc.contains(ref))
        return;
    // The grab offset is added because moveElementTo takes it off again. With the corner at 12.4,
    // an offset of 3 and a step of 1, the point is 16.4 and the element lands at 13.4, rounded to
    // 13.
    const QPointF at = placedCorner(doc, ref) + state.GrabOffset() + QPointF(dx, dy);
    m_ctx.history().edit(QStringLiteral("Verschieben"), [&] { moveElementTo(doc, state, ref, at); },
                         moveKey(QStringLiteral("key-move"), autoRepeat));
    // The panel's sliders and the selection mark follow the element; the view keeps the focus.
    m_ctx.ShowObjectPanel();
    // handleKey moves the current element only while this widget has the focus; if showing the
    // panel took it away, the next arrow would go elsewhere.
    m_ctx.view().picLbl()->setFocus(Qt::OtherFocusReason);
}

void KeyboardEditing::deleteBand()
{
    EditState &state = m_ctx.editState();
    if (!state.BandMode())
        return;
    // With the option set, any answer but Yes leaves the elements and the band as they are.
    if (m_ctx.settings().Delete == 1
        && m_ctx.prompts().message(QStringLiteral("Achtung"), QStringLiteral("alle markierten Objekte löschen"),
                                   MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    LabelDocument &doc = m_ctx.document();
    // Each removal takes the element's overlay with it and counts one object less.
    m_ctx.history().edit(QStringLiteral("Markierte Objekte löschen"), [&] {
        for (const ElementRef &ref : state.BandSelection())
            doc.remove(ref);
    });
    // The edit state does not drop a removed current element by itself, so it is cleared here.
    state.clearCurrent();
    endBand();
}

void KeyboardEditing::endBand()
{
    // The collected elements stay in BandSelection(), so code that reads them must check
    // BandMode() first, as moveBand and deleteBand do.
    m_ctx.editState().setBandMode(false);
    m_ctx.view().setSelectionMark(std::nullopt);
}
