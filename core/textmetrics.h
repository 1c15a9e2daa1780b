// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The one screen text measurement: the reader, ApplyAnchor and the views agree on it.

#include <QFont>
#include <QSizeF>

struct TextObject;

// The screen font of a text (size in points).
QFont textFont(const TextObject &t);
// Extent of the caption in its font on the screen, mm.
QSizeF measureTextMm(const TextObject &t);
