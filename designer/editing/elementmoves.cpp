// SPDX-License-Identifier: GPL-2.0-or-later
#include "elementmoves.h"

#include "editstate.h"
#include "kindregistry.h"
#include "units.h"

namespace {

// Rounds to whole millimetres with halves going to the even neighbour: 2.5 gives 2, 3.5 gives 4.
float whole(double v) { return float(roundHalfEven(v)); }

// Marked texts follow the one moved by the same whole-millimetre step.
void moveMarked(LabelDocument &doc, const EditState &state, ElementRef moved, QPointF from, QPointF to)
{
    // The start is rounded before the difference is taken, so a move from 10.4 to 13 is a step of
    // 3.
    const float dx = whole(to.x() - whole(from.x())), dy = whole(to.y() - whole(from.y()));
    if (dx == 0 && dy == 0)
        return;
    for (int other : state.markedTexts()) {
        // The moved text already stands at its new place; shifting it here would move it twice.
        if (other == moved.index || !doc.contains({KindText, other}))
            continue;
        doc.modify<TextObject>(other, [&](TextObject &t) {
            // Left is set before the anchor is worked out from it.
            t.Left = whole(t.Left + dx);
            t.Top = whole(t.Top + dy);
            t.AnchorX = t.anchorAtLeft();
        });
    }
}

} // namespace

float anchorOffset(const LabelDocument &doc, int text)
{
    const auto it = doc.lbl_Text.constFind(text);
    if (it == doc.lbl_Text.constEnd())
        return 0;
    return it->anchorAtLeft() - it->Left;
}

QPointF placedCorner(const LabelDocument &doc, ElementRef ref)
{
    if (const std::optional<HitOverlay> o = doc.overlay(ref))
        return QPointF(o->Left, o->Top);
    return doc.bounds(ref).topLeft();
}

void moveElementTo(LabelDocument &doc, const EditState &state, ElementRef ref, QPointF at)
{
    const DesignerKind *kind = designerKind(ref.kind);
    if (!kind || !doc.contains(ref))
        return;
    const QPointF g = state.GrabOffset();
    // Must be read before moveTo, or the step for the marked texts would come out as zero.
    const QPointF from = doc.bounds(ref).topLeft();
    const QPointF to(whole(at.x() - g.x()), whole(at.y() - g.y()));
    doc.moveTo(ref, to);
    // The marked texts follow even when the moved text is not marked itself.
    if (kind->markable)
        moveMarked(doc, state, ref, from, to);
}
