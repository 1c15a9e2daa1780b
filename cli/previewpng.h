// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// lbltool print --png: the print preview's pages as picture files.

#include "printertarget.h"

#include <QString>
#include <QStringList>

#include <memory>

class PreviewSurface;

// The preview for a run: the paper of the chosen printer, or with none chosen
// the sheet itself, its printable area beginning at the offsets.
std::unique_ptr<PreviewSurface> pngPreview(const PrintTarget &target, double borderLeft, double borderTop);

// Writes DIR/page-001.png ... at 150 dpi, each the whole paper, creating DIR.
// A page whose name is taken by anything but a regular file, or by one of the
// run's inputs, is refused. False after saying why on stderr.
bool writePngPages(const PreviewSurface &preview, const QString &dir, qint64 labels, const QStringList &inputs);
