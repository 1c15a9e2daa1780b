#pragma once
// Where this run's printing goes: the printing system's default printer, a
// printer chosen in the print-setup dialog, or a PDF file.

#include <QString>

struct PrintTarget {
    QString printerName; // empty: the default printer of the printing system
    QString pdfPath;     // non-empty: print into this PDF file instead
};

PrintTarget &currentPrintTarget();
