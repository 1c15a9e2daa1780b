// SPDX-License-Identifier: GPL-2.0-or-later
#include "duplicate.h"

#include "documenthistory.h"
#include "dragcontroller.h"
#include "editingcontext.h"
#include "editstate.h"
#include "elementmoves.h"
#include "kindregistry.h"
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
    DragController &drag = ctx.drag();
    const QString key = drag.newStepKey();
    ElementRef copy;
    ctx.history().edit(QStringLiteral("Kopieren"), [&] {
        copy = doc.copy(source); // a picture for the background picture
        const DesignerKind *kind = designerKind(copy.kind);
        if (!kind)
            return;
        // Unseen until it is dropped.
        if (kind->hiddenWhileHeld)
            ctx.view().setElementHidden(copy, true);
        // Placed by the kind's move: a text's anchor goes along, also when its placing is given up.
        if (kind->copyHeldAtGrab)
            moveElementTo(doc, state, copy, corner);
        else
            doc.moveTo(copy, corner);
    }, key);
    if (copy.isNone())
        return;
    ctx.prompts().processEvents();
    // Held near its middle: half its size in whole millimetres, remainder dropped.
    const QSizeF size = grabSize(doc, copy);
    state.setGrabOffset(QPointF(roundHalfEvenInt(size.width()) / 2, roundHalfEvenInt(size.height()) / 2));
    drag.startPlacing(copy, key);
}
