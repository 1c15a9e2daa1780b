// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Placing an element for the pointer at a label point: the element's (for a
// line or frame: its overlay's) top-left corner goes to the point less the
// grab offset, in whole millimetres (halves to even). A text's anchor follows
// its alignment, and marked texts move along by the same whole step.
// Used by the drag and by the keyboard (with a grab offset of (0, 0)).

#include "labeldocument.h"

#include <QPointF>

class EditState;

void MoveTextTo(LabelDocument &doc, const EditState &state, int text, QPointF at);
void MovePictureTo(LabelDocument &doc, const EditState &state, int picture, QPointF at);
void MoveLineTo(LabelDocument &doc, const EditState &state, int line, QPointF at);
void MoveFrameTo(LabelDocument &doc, const EditState &state, int frame, QPointF at);
// By the element's kind; the background picture and none are not moved.
void moveElementTo(LabelDocument &doc, const EditState &state, ElementRef ref, QPointF at);

// The corner moveElementTo places: a line's or frame's overlay corner, else the bounds' top-left.
QPointF placedCorner(const LabelDocument &doc, ElementRef ref);

// Where a dragged text's anchor comes to lie, relative to its left edge (status bar feedback).
float anchorOffset(const LabelDocument &doc, int text);
