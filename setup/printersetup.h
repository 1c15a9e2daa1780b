// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The print-setup step of the settings dialog: the user picks a printer, which
// becomes the user's default printer of CUPS (so both programs print there), or a
// PDF file, to which this run's printing then goes.

#include <QString>

class QWidget;

struct PrinterChoice {
    enum Kind { Cancelled, Printer, PdfFile };
    Kind kind = Cancelled;
    QString printerName; // Printer
    QString pdfPath;     // PdfFile
};

// Qt's print dialog, preset with the current target. Blocks until closed.
PrinterChoice runPrintSetupDialog(QWidget *parent);

// Makes name the user's default printer ("lpoptions -d name"), the program found on
// PATH and the name passed as one argument. False, with a reason, when it fails.
bool makeDefaultPrinter(const QString &name, QString *error = nullptr);

// Carries a choice out: a printer becomes the default printer and this run's
// target; a PDF file becomes this run's target. Cancelled changes nothing.
// False when the printing system refused the default printer; this run's target
// is set all the same.
bool applyPrinterChoice(const PrinterChoice &choice, QString *error = nullptr);
