// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Where this run's printing goes: the printing system's default printer, a
// printer chosen in the print-setup dialog, or a PDF file.

#include <QString>

struct PrintTarget {
    QString printerName; // empty: the default printer of the printing system
    QString pdfPath;     // non-empty: print into this PDF file instead
    // The file was chosen in the print-setup dialog: a job never replaces an
    // existing file there but writes beside it, and says where.
    bool pdfChosenByUser = false;
};

PrintTarget &currentPrintTarget();
