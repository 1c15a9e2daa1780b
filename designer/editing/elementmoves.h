// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Placing an element for the pointer at a label point: the element's held
// corner (its overlay's where it has one) goes to the point less the grab
// offset, in whole millimetres (halves to even); the kind's move does the rest
// (a text's anchor follows its alignment). Marked texts move along by the same
// whole step. Used by the drag, F2 and the keyboard (with a grab offset of (0, 0)).

#include "labeldocument.h"

#include <QPointF>

class EditState;

// The background picture and none are not moved.
void moveElementTo(LabelDocument &doc, const EditState &state, ElementRef ref, QPointF at);

// The corner moveElementTo places: the overlay's corner where there is one, else the bounds' top-left.
QPointF placedCorner(const LabelDocument &doc, ElementRef ref);

// Where a dragged text's anchor comes to lie, relative to its left edge (status bar feedback).
float anchorOffset(const LabelDocument &doc, int text);
