// SPDX-License-Identifier: GPL-2.0-or-later
#include "elementmoves.h"

#include "editstate.h"
#include "units.h"

namespace {

float whole(double v) { return float(roundHalfEven(v)); }

} // namespace

float anchorOffset(const LabelDocument &doc, int text)
{
    const auto it = doc.lbl_Text.constFind(text);
    if (it == doc.lbl_Text.constEnd())
        return 0;
    return it->anchorAtLeft() - it->Left;
}

void MoveTextTo(LabelDocument &doc, const EditState &state, int text, QPointF at)
{
    const auto it = doc.lbl_Text.constFind(text);
    if (it == doc.lbl_Text.constEnd())
        return;
    const QPointF g = state.GrabOffset();
    const float oldLeft = whole(it->Left), oldTop = whole(it->Top);
    const float left = whole(at.x() - g.x()), top = whole(at.y() - g.y());
    doc.modify<TextObject>(text, [&](TextObject &t) {
        t.Left = left;
        t.Top = top;
        t.AnchorX = t.anchorAtLeft();
    });
    const float dx = whole(left - oldLeft), dy = whole(top - oldTop);
    if (dx == 0 && dy == 0)
        return;
    // Marked texts follow by the same whole-millimetre step.
    for (int other : state.markedTexts()) {
        if (other == text || !doc.lbl_Text.contains(other))
            continue;
        doc.modify<TextObject>(other, [&](TextObject &t) {
            t.Left = whole(t.Left + dx);
            t.Top = whole(t.Top + dy);
            t.AnchorX = t.anchorAtLeft();
        });
    }
}

void MovePictureTo(LabelDocument &doc, const EditState &state, int picture, QPointF at)
{
    if (!doc.lbl_Bild.contains(picture))
        return;
    const QPointF g = state.GrabOffset();
    doc.modify<PictureObject>(picture, [&](PictureObject &b) {
        b.Left = whole(at.x() - g.x());
        b.Top = whole(at.y() - g.y());
    });
}

void MoveLineTo(LabelDocument &doc, const EditState &state, int line, QPointF at)
{
    if (!doc.lbl_Line.contains(line))
        return;
    const QPointF g = state.GrabOffset();
    // The overlay goes to the point; the line keeps its extent from the overlay's corner.
    const float left = whole(at.x() - g.x()), top = whole(at.y() - g.y());
    doc.modify<LineObject>(line, [&](LineObject &l) {
        const float w = l.X2 - l.X1, h = l.Y2 - l.Y1;
        l.X1 = left;
        l.X2 = left + w;
        l.Y1 = top;
        l.Y2 = top + h;
    });
}

void MoveFrameTo(LabelDocument &doc, const EditState &state, int frame, QPointF at)
{
    if (!doc.lbl_Rahm.contains(frame))
        return;
    const QPointF g = state.GrabOffset();
    doc.modify<FrameObject>(frame, [&](FrameObject &f) {
        f.Left = whole(at.x() - g.x());
        f.Top = whole(at.y() - g.y());
    });
}

QPointF placedCorner(const LabelDocument &doc, ElementRef ref)
{
    if (ref.kind == KindLine && doc.lbl_Invis.contains(ref.index))
        return QPointF(doc.lbl_Invis[ref.index].Left, doc.lbl_Invis[ref.index].Top);
    if (ref.kind == KindFrame && doc.lbl_InvisR.contains(ref.index))
        return QPointF(doc.lbl_InvisR[ref.index].Left, doc.lbl_InvisR[ref.index].Top);
    return doc.bounds(ref).topLeft();
}

void moveElementTo(LabelDocument &doc, const EditState &state, ElementRef ref, QPointF at)
{
    switch (ref.kind) {
    case KindText:
        MoveTextTo(doc, state, ref.index, at);
        break;
    case KindPicture:
        MovePictureTo(doc, state, ref.index, at);
        break;
    case KindLine:
        MoveLineTo(doc, state, ref.index, at);
        break;
    case KindFrame:
        MoveFrameTo(doc, state, ref.index, at);
        break;
    case KindBarcode:
    case KindBlock:
        if (doc.contains(ref)) {
            const QPointF g = state.GrabOffset();
            doc.moveTo(ref, QPointF(whole(at.x() - g.x()), whole(at.y() - g.y())));
        }
        break;
    default:
        break;
    }
}
