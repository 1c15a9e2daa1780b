// SPDX-License-Identifier: GPL-2.0-or-later
#include "duplicate.h"

#include "documenthistory.h"
#include "dragcontroller.h"
#include "editingcontext.h"
#include "editstate.h"
#include "elementmoves.h"
#include "labelview.h"
#include "units.h"
#include "userprompts.h"

// What the copy is held by: its overlay where it has one, else its bounds.
static QSizeF grabSize(const LabelDocument &doc, ElementRef ref)
{
    if (const std::optional<HitOverlay> o = doc.overlay(ref))
        return QSizeF(o->Width, o->Height);
    return doc.bounds(ref).size();
}

void DuplicateObject(EditingContext &ctx)
{
    EditState &state = ctx.editState();
    LabelDocument &doc = ctx.document();
    const ElementRef source = state.current();
    if (state.CurrentKind() == KindNone || !doc.contains(source))
        return;
    const QPointF corner(ctx.view().cspPaper()->HValue() + 5, ctx.view().cspPaper()->VValue() + 5);
    const float x = float(corner.x()), y = float(corner.y());
    DragController &drag = ctx.drag();
    const QString key = drag.newStepKey();
    ElementRef copy;
    ctx.history().edit(QStringLiteral("Kopieren"), [&] {
        copy = doc.copy(source); // a picture for the background picture
        switch (copy.kind) {
        case KindText:
            // The anchor goes with the copy, also when its placing is given up.
            doc.modify<TextObject>(copy.index, [&](TextObject &t) {
                t.Left = x;
                t.Top = y;
                t.AnchorX = t.anchorAtLeft();
            });
            break;
        case KindPicture:
            // Unseen until it is dropped.
            ctx.view().setElementHidden(copy, true);
            doc.modify<PictureObject>(copy.index, [&](PictureObject &b) {
                b.Left = x;
                b.Top = y;
            });
            break;
        case KindLine:
            // Placed through its overlay, still held at the offset of the last grab.
            MoveLineTo(doc, state, copy.index, corner);
            break;
        case KindFrame:
            doc.modify<FrameObject>(copy.index, [&](FrameObject &f) {
                f.Left = x;
                f.Top = y;
            });
            break;
        case KindBarcode:
        case KindBlock:
            doc.moveTo(copy, corner);
            break;
        default:
            break;
        }
    }, key);
    if (copy.isNone())
        return;
    ctx.prompts().processEvents();
    // Held near its middle: half its size in whole millimetres, remainder dropped.
    const QSizeF size = grabSize(doc, copy);
    state.setGrabOffset(QPointF(roundHalfEvenInt(size.width()) / 2, roundHalfEvenInt(size.height()) / 2));
    drag.startPlacing(copy, key);
}
