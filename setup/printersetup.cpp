// SPDX-License-Identifier: GPL-2.0-or-later
#include "printersetup.h"
#include "messagetext.h"

#include "printertarget.h"
#include "userfolders.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QPrinter>
#include <QProcess>

// Lets the user pick a printer or a PDF file and then carries the choice out. The dialog is preset
// from the shared target behind currentPrintTarget() and hands its result back as a PrinterChoice,
// leaving that target as it was. applyPrinterChoice writes the target afterwards and, for a
// printer, also has makeDefaultPrinter run lpoptions. In the preset a PDF path wins over a printer
// name. Both the dialog and the wait for lpoptions block the caller.
PrinterChoice runPrintSetupDialog(QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    const PrintTarget &target = currentPrintTarget();
    if (!target.pdfPath.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target.pdfPath);
    } else if (!target.printerName.isEmpty()) {
        printer.setPrinterName(target.printerName);
    }

    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Drucker-Setup"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // Qt offers the current folder for a PDF file; the user's files live in the documents folder.
    if (target.pdfPath.isEmpty())
        if (auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("filename")))
            name->setText(QDir(userDocumentsFolder()).filePath(QStringLiteral("Label.pdf")));
    // Choosing a printer here prints nothing, so the button does not say "Drucken".
    if (auto *box = dialog.findChild<QDialogButtonBox *>())
        if (QPushButton *ok = box->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));

    PrinterChoice choice;
    if (dialog.exec() != QDialog::Accepted)
        return choice;
    // An output file name counts as a file choice even when the format is not PdfFormat, so the
    // printer's name is looked at only when no file is involved.
    if (printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty()) {
        // PDF output without a file name comes back as Cancelled, which changes nothing later.
        if (printer.outputFileName().isEmpty())
            return choice;
        choice.kind = PrinterChoice::PdfFile;
        choice.pdfPath = printer.outputFileName();
    } else if (!printer.printerName().isEmpty()) {
        choice.kind = PrinterChoice::Printer;
        choice.printerName = printer.printerName();
    }
    return choice;
}

bool makeDefaultPrinter(const QString &name, QString *error)
{
    // Returns false so that a failing exit is a single return; error may be null.
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // A leading "-" would be read as an option; CUPS names never start with one.
    if (name.isEmpty() || name.startsWith(u'-'))
        return fail(QStringLiteral("Ungültiger Druckername: %1").arg(name));

    QProcess p;
    // With both channels merged, readAll() below also holds what lpoptions wrote to its error
    // channel.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("lpoptions"), {QStringLiteral("-d"), name});
    if (!p.waitForStarted(5000))
        return fail(QStringLiteral("lpoptions konnte nicht gestartet werden."));
    if (!p.waitForFinished(15000)) {
        p.kill();
        // Gives the killed process a moment to end before p is destroyed.
        p.waitForFinished(1000);
        return fail(QStringLiteral("lpoptions antwortet nicht."));
    }
    // The exit code means nothing after a crash, so the exit status is tested as well.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return fail(withOriginal(QStringLiteral("lpoptions meldet einen Fehler."), QString::fromLocal8Bit(p.readAll())));
    return true;
}

bool applyPrinterChoice(const PrinterChoice &choice, QString *error)
{
    PrintTarget &target = currentPrintTarget();
    switch (choice.kind) {
    case PrinterChoice::Cancelled:
        return true;
    case PrinterChoice::PdfFile:
        if (!choice.pdfPath.isEmpty()) {
            target.pdfPath = choice.pdfPath;
            target.pdfChosenByUser = true;
        }
        return true;
    case PrinterChoice::Printer:
        break;
    }
    if (choice.printerName.isEmpty())
        return true;
    // This run prints there even if the printing system keeps its old default.
    target.printerName = choice.printerName;
    // A path left here would win over the printer when the dialog is next preset.
    target.pdfPath.clear();
    return makeDefaultPrinter(choice.printerName, error);
}
