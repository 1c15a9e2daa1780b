// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The definition listing: a plain-text description of the label, one property per
// line, printed onto the printer's surface.

#include "pagedocument.h"

#include <QString>

class LabelDocument;

struct ListingResult {
    bool ended = true; // EndDoc handed the document on
    QString error;     // German description when it did not
};

// The name the listing and the progress window give a label: its file name
// without folder; "unbenannt" for a label without a file (empty or "*..." path).
QString listingLabelName(const QString &labelFilePath);

// Number forms of the listing.
namespace listingform {
// The printer's ordinary form: shortest decimal form, the locale's decimal
// separator, a blank before non-negative numbers. singlePrecision false: a whole number.
QString plain(double v, bool singlePrecision = true);
// "##0" / "#0": whole number, halves to the even neighbour.
QString whole(double v);
// "0.0": one decimal, the locale's decimal separator.
QString oneDecimal(double v);
}

// Prints the listing at the surface's current position (continuing an open
// document) and ends the document. Steps that fail are skipped.
ListingResult printListing(const LabelDocument &doc, PrinterOutput printer, const QString &labelFilePath);
