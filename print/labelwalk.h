// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The one walk that draws a label's elements. The designer's view, the batch
// printer's preview, the bitmap export and printing all draw through it, each
// with its own options (order, caption, what is left out).

#include "labeldocument.h"

#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>

class BarcodeEncoder;
class DrawingSurface;

struct WalkOptions {
    enum class Order {
        Stacking, // the background, then the stacking order, back to front (what the view shows)
        ByKind,   // the background, frames, texts, pictures, lines, codes, each in ascending index
    };
    Order order = Order::Stacking;

    // The label's top-left corner on the surface, mm.
    double X = 0, Y = 0;

    // Frame borders are screen pixels: converted to the surface's resolution so they
    // are as thick as on the screen, or taken as the surface's pixels unconverted.
    bool convertBorderWidth = true;

    // The printable area (whole mm): an element whose corner lies at or beyond its right
    // or bottom edge is left out, a text also when its bottom lies below it. Unset:
    // nothing is left out.
    std::optional<QSizeF> area;

    // Texts placed from AnchorX by their alignment, measured with the surface's font
    // (printing); otherwise at their Left, where the view shows them.
    bool placeTextsAtAnchor = false;

    // The string a text shows; unset: its stored Caption.
    std::function<QString(int index, const TextObject &text)> caption;

    // The data a code shows; unset: as shown without a job (codeDataAsShown).
    std::function<QString(int index, const BarcodeObject &code)> codeData;
    // Where no job fills in a database code: the value to show it with, marked as
    // a sample (the view); unset or empty, or data the code cannot take: its box and field name.
    std::function<QString(int index, const BarcodeObject &code)> sampleCodeData;
    // Symbols kept for the walks of one job; unset: encoded afresh by this walk.
    BarcodeEncoder *encoder = nullptr;
    // Bars on whole device pixels (the view, bitmaps), or exact vectors (PDF, printer).
    bool snapCodesToPixels = true;
    // With snapping: the grid in mm (a printer's dots); 0: the surface's pixels.
    double codeGridMm = 0;
    // A code whose data it cannot show gets a red cross (the view), or is left out.
    bool crossInvalidCodes = true;
    // Told of every code left out or crossed: its data and the German reason.
    std::function<void(ElementRef, const BarcodeObject &, const QString &data, const QString &reason)> codeFailed;

    // The lines a text block shows; unset: as typed, with their placeholders.
    std::function<QStringList(int index, const TextBlockObject &block)> blockLines;
    // Told of every text block that left out lines that did not fit.
    std::function<void(ElementRef, const TextBlockObject &)> blockCut;
    // Text blocks get their dotted box, red when lines were left out (the view).
    bool outlineBlocks = true;

    // Elements not to draw (a new picture until it is dropped).
    std::function<bool(ElementRef)> skip;

    // A picture, or the background picture, that could not be drawn.
    std::function<void(ElementRef, const PictureObject &)> pictureFailed;

    // Called once for every element drawn, in the walk's order, after all of them are
    // drawn: what it draws lies in front of every element (selection marks).
    std::function<void(DrawingSurface &, ElementRef)> markElement;
};

// Draws the document's elements (not the white ground, not a label outline).
void drawLabelAsShown(const LabelDocument &doc, DrawingSurface &s, const WalkOptions &options = {});

// What a code shows where no job fills it in: its caption, the first running
// number, today's date. A database code, or a template with fields or asked
// texts, has no value there: nullopt.
std::optional<QString> codeDataAsShown(const BarcodeObject &code);
// Why the code cannot be drawn as shown, in German (the view's red cross); empty
// when it can, and for a database code.
QString codeProblemAsShown(const BarcodeObject &code);
