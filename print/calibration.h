// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The calibration sheet: one A4 page drawn with the printer offsets taken as 0,
// so it shows where this printer really puts things. Millimetre rulers run along
// the top and left edges of the printable area, crosses stand at known places,
// and a short text says how to read them. The user measures from the paper's
// edge to a ruler's 10 mm mark; the distance minus 10 is the printer offset.

#include "pagedocument.h"

#include <QList>
#include <QPointF>
#include <QString>

class DrawingSurface;

namespace calibration {
// The ruler mark whose place on the paper the user measures.
constexpr double kMeasuredMark = 10;
// Where the crosses stand, mm from the printable area's top-left.
QList<QPointF> crosses();
} // namespace calibration

// Draws the sheet onto the surface's open (or next) page.
void drawCalibrationSheet(DrawingSurface &s);

// Prints the sheet as a document of its own: portrait, at offsets 0 (a PDF
// target puts its printable area at the paper's corner), ended. False with the
// German reason when the document could not be handed on.
bool printCalibrationSheet(PrinterOutput printer, QString *error = nullptr);

// The printer offset from a measurement: where the user found a mark, measured
// from the paper's edge, minus where it was drawn.
double offsetFromMeasurement(double measuredMm, double markMm = calibration::kMeasuredMark);
