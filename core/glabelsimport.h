// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Opens a gLabels file as a label: the sheet from its template, its objects as
// our elements, its CSV merge source as the database link. What does not map
// is reported, object by object, in one message and in LabelDocument::importReport.

#include "glabelsfile.h"
#include "labelfile.h"

#include <QStringList>

class LabelDocument;

// Fills doc from a parsed gLabels document read from path (its folder is the base
// for relative names). Refused (with a message) for labels that are not rectangles
// or whose geometry the sheet cannot hold.
ReadResult importGlabels(const glabels::Document &gl, const QString &path, LabelDocument &doc,
                         const LabelReadContext &ctx);

// Our barcode symbology (zint's number) for gLabels' style name, 0 when there is none.
int glabelsSymbology(const QString &backend, const QString &style);
