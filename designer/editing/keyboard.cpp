/*
 * Decides key by key whether the designer uses it up. F2 is dealt with before the band check,
 * since copying needs no band; the rest applies while band mode is on. Arrow keys and Delete work
 * on the list from BandSelection() and change the document through a history step, while Escape
 * just ends the mode. Moving and deleting both clear the current element afterwards.
 */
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

#include <QKeyEvent>

KeyboardEditing::KeyboardEditing(EditingContext &ctx, QObject *parent) : QObject(parent), m_ctx(ctx) {}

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
    if (!state.BandMode())
        return false;
    const bool wide = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int step = wide ? 10 : 1;
    switch (key) {
    case Qt::Key_Delete:
        // Repeats of a held Delete are used up without effect, so the question is not asked again
        // and the focused control does not see them.
        if (!e->isAutoRepeat())
            deleteBand();
        return true;
    case Qt::Key_Escape:
        endBand();
        return true;
    case Qt::Key_Left:
        moveBand(-step, 0, e->isAutoRepeat());
        return true;
    case Qt::Key_Right:
        moveBand(step, 0, e->isAutoRepeat());
        return true;
    case Qt::Key_Up:
        moveBand(0, -step, e->isAutoRepeat());
        return true;
    case Qt::Key_Down:
        moveBand(0, step, e->isAutoRepeat());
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
    // A fresh press draws a new key and its repeats reuse it: a press and five repeats carry
    // band-move#1, the next press band-move#2.
    if (!autoRepeat || m_moveKey.isEmpty())
        m_moveKey = QStringLiteral("band-move#%1").arg(++m_serial);
    // Each element goes to its (for a line: its overlay's) corner plus the
    // step, less the grab offset, in whole millimetres.
    m_ctx.history().edit(QStringLiteral("Verschieben"), [&] {
        for (const ElementRef &ref : state.BandSelection()) {
            // The list may name elements that have been removed since it was collected; the
            // background picture does not move.
            if (!doc.contains(ref) || ref.isBackground())
                continue;
            const QPointF corner = ref.kind == KindLine
                ? QPointF(doc.lbl_Invis[ref.index].Left, doc.lbl_Invis[ref.index].Top)
                : doc.bounds(ref).topLeft();
            // With a grab offset of (0, 0), a corner at 12.4 moved by 1 comes to 13.4 and is
            // rounded to 13.
            moveElementTo(doc, state, ref, corner + QPointF(dx, dy));
        }
    }, m_moveKey);
    state.clearCurrent();
}

void KeyboardEditing::deleteBand()
{
    EditState &state = m_ctx.editState();
    if (!state.BandMode())
        return;
    // The question is asked for the value 1; with another value the removal goes ahead unasked. An
    // answer other than Yes leaves the band in force.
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
    // EditState does not drop the current element on a removal, and it may have been one of those
    // removed.
    state.clearCurrent();
    endBand();
}

void KeyboardEditing::endBand()
{
    m_ctx.editState().setBandMode(false);
    m_ctx.view().setSelectionMark(std::nullopt);
}
