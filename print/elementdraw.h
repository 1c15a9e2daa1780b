// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The element primitives, written once for the label view, printing, PDF and
// the bitmap export. Callers keep their own rules (what is skipped, which
// caption is drawn); X, Y is the label's top-left corner on the surface, mm.

#include "drawingsurface.h"

struct BarcodeSymbol;

// Border width of a frame in device pixels of a surface with the given twips per
// pixel, so the border is as thick as on the screen; at least 1.
int frameDrawWidth(const FrameObject &f, double surfaceTwipsPerPixel);

// Rectangle or ellipse (filling its box) with the frame's fill, white meaning none.
// Leaves DrawWidth 1 and FillStyle 1 behind. Other shapes draw nothing.
void drawFrameElement(DrawingSurface &s, const FrameObject &f, double X, double Y, int drawWidthPx);

// The line in its dash style (BorderStyle 1..5), width 1; leaves DrawStyle 0.
void drawLineElement(DrawingSurface &s, const LineObject &l, double X, double Y);

// Stretched into Width x Height or at its own size. False when it cannot be drawn.
bool drawPictureElement(DrawingSurface &s, const PictureObject &p, double X, double Y);

// Takes the text's font attributes and colour onto the surface.
void applyTextFont(DrawingSurface &s, const TextObject &t);

// A code's symbol filling the code's box: bars as filled rectangles, text in
// fontName. snap: modules and edges fall on whole device pixels, so every bar of
// a width is as wide as the others (bitmaps): whole pixels per module, as many as
// fit, the symbol centred in the box; otherwise exact millimetres (the view, PDF,
// printer). gridMm > 0 snaps to that grid instead (a printer's dots). Leaves
// DrawWidth 1, FillStyle 1.
void drawBarcodeElement(DrawingSurface &s, const BarcodeObject &c, const BarcodeSymbol &sym, double X, double Y,
                        const QString &fontName, bool snap, double gridMm = 0);

// A red cross over the code's box: data it cannot show.
void drawBarcodeCross(DrawingSurface &s, const BarcodeObject &c, double X, double Y);

// A dotted box around the code: a database code drawn with a sample value.
void drawBarcodeSampleMark(DrawingSurface &s, const BarcodeObject &c, double X, double Y);

// A dotted box with the field's name: the code of a database field before a record fills it.
void drawBarcodePlaceholder(DrawingSurface &s, const BarcodeObject &c, double X, double Y, const QString &fontName);
