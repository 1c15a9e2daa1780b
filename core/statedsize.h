// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The size a picture file states for itself: a PNG's physical pixel size, a
// JPEG's JFIF density, an SVG's width and height in their units. A file that
// states none (or only an aspect ratio) gives nullopt: its pixels count at the
// screen's density.

#include <QByteArray>
#include <QSize>
#include <QSizeF>

#include <optional>

// From the start of a PNG or JPEG file (its header chunks) and its pixel count.
std::optional<QSizeF> statedRasterSizeMm(const QByteArray &head, QSize pixels);

// From an SVG document's outermost element; a length without a unit is a CSS
// pixel (1/96 inch), a percentage states nothing.
std::optional<QSizeF> statedSvgSizeMm(const QByteArray &svg);
