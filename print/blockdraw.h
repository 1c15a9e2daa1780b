// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The text block's primitives on a surface: laid out with the surface's own
// font, so widths on paper are the printer's, as for texts.

#include "drawingsurface.h"
#include "textblock.h"

// Takes the block's font at a size onto the surface.
void applyBlockFont(DrawingSurface &s, const TextBlockObject &b, float pointSize);

TextBlockLayout layoutTextBlockOn(DrawingSurface &s, const TextBlockObject &b, const QStringList &lines);

// The laid lines; X, Y is the label's top-left corner on the surface, mm.
void drawTextBlockElement(DrawingSurface &s, const TextBlockObject &b, const TextBlockLayout &layout, double X,
                          double Y);

// The box as the view shows it: dotted in the block's colour, red when lines were left out.
void drawTextBlockFrame(DrawingSurface &s, const TextBlockObject &b, double X, double Y, bool cut);
