// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// SVG pictures made self-contained before Qt draws them: Qt's SVG reader loads
// the files an <image> names (the picture itself again, a pipe that never
// ends), so every reference out of the document is taken away first.

#include <QByteArray>
#include <QString>

struct SelfContainedSvg {
    QByteArray data;         // the document without external references; empty on failure
    qint64 embeddedPixels = 0; // what the embedded raster images declare
    int dropped = 0;         // references taken away
    QString error;           // German, when data is empty
};

// data: an SVG document, plain or gzip-compressed (svgz). Embedded images stay
// only when they are raster pictures (PNG, JPEG, GIF, BMP): an embedded SVG
// could name files again.
SelfContainedSvg selfContainedSvg(const QByteArray &data);
