// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Saving the label as the designer shows it as a Windows bitmap.

#include <QImage>
#include <QString>

class DrawingSurface;
class LabelDocument;

// Draws the label as shown in the designer: white ground, background, frames,
// texts with their stored captions at their on-screen place, pictures, lines.
void drawLabelForExport(DrawingSurface &s, const LabelDocument &doc);

// The label at the screen's resolution, LabelWidth x LabelHeight mm.
QImage labelBitmap(const LabelDocument &doc);

// Writes labelBitmap() to path as a BMP, replacing the file only when the new one
// is complete. False with a German description on failure.
bool exportLabelBitmap(const LabelDocument &doc, const QString &path, QString *error);
