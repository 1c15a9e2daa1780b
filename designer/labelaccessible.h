// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The label as a screen reader sees it: the label (picLbl) has one child per
// element shown, named by its kind and what it shows ("Text: Firma"), its place
// and size in mm in the description, in reading order (top to bottom, then left
// to right). Choosing a child (its press or focus action) makes that element the
// current one as the view's selectElement does.

#include "labeldocument.h"

#include <QString>

class LabelCanvas;

// "Text: Firma", "Bild: logo.bmp", "Linie: waagerecht", "Hintergrundbild: x.bmp".
QString accessibleElementName(const LabelDocument &doc, ElementRef ref);
// "x 10 mm, y 5 mm, 40 × 15 mm" (a line: its length), in the user's number format.
QString accessibleElementPlace(const LabelDocument &doc, ElementRef ref);

// Gives labels their accessible interface; once per program, further calls do nothing.
void installLabelAccessibility();

// Tells a screen reader that the current element is now ref (as the focused
// child while the label has the focus).
void announceCurrentElement(LabelCanvas *label, ElementRef ref);
