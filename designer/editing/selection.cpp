// SPDX-License-Identifier: GPL-2.0-or-later
#include "selection.h"

#include "editingcontext.h"
#include "editstate.h"
#include "kindregistry.h"
#include "labelview.h"

// Turns presses on elements and on the empty label into changes of the edit state: current
// element, grab offset, marks and band mode. SelectObject returns true only for a plain left
// press, which leaves the drag to the caller; in other cases it shows the panel itself.
// selectElement uses that second path by passing no button.
bool Selection::SelectObject(ElementRef ref, Qt::MouseButton button, Qt::KeyboardModifiers mods, QPointF offsetMm)
{
    EditState &state = m_ctx.editState();
    state.setGrabOffset(offsetMm);
    state.setCurrent(ref);
    const Qt::KeyboardModifiers keys = mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const DesignerKind *kind = designerKind(ref.kind);
    const bool markable = kind && kind->markable;
    // Ctrl alone toggles the mark of a kind that has marks.
    if (keys == Qt::ControlModifier && markable)
        state.toggleMark(ref.index);
    // Comes after the toggle, so Ctrl with the right button ends with no marks at all.
    if (!markable || button == Qt::RightButton)
        state.ClearMarks();
    if (button != Qt::LeftButton || keys != Qt::NoModifier) {
        m_ctx.ShowObjectPanel();
        return false;
    }
    return true;
}

void Selection::selectElement(ElementRef ref)
{
    if (!m_ctx.document().contains(ref))
        return;
    SelectObject(ref, Qt::NoButton, Qt::NoModifier, QPointF());
}

void Selection::pressOnLabel(Qt::MouseButton button)
{
    EditState &state = m_ctx.editState();
    state.ClearMarks();
    state.setBandMode(false);
    m_ctx.view().setSelectionMark(std::nullopt);
    // Other buttons leave the current element as it is; only the right one makes the background
    // current.
    if (button == Qt::RightButton) {
        state.setCurrent(ElementRef::background());
        m_ctx.ShowObjectPanel();
    }
}

void Selection::ClearMarks() { m_ctx.editState().ClearMarks(); }
