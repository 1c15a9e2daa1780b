// SPDX-License-Identifier: GPL-2.0-or-later
// lbltool calibrate: the calibration sheet, to a printer or into a PDF file.
#include "commands.h"

#include "calibration.h"
#include "printerdocument.h"
#include "userprompts.h"

#include <QFileInfo>

#include <cstdio>

namespace {

// Goes to stderr because stdout may carry the PDF itself when the target is "-".
void say(const QString &text) { std::fprintf(stderr, "lbltool calibrate: %s\n", qUtf8Printable(text)); }

int bad(const QString &text)
{
    say(text);
    return commandUsage("calibrate");
}

} // namespace

int cmdCalibrate(const QStringList &args)
{
    PrintTarget target;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // An empty value counts as missing, since the checks below read an empty pdfPath or
        // printerName as not given.
        const bool hasValue = i + 1 < args.size() && !args[i + 1].isEmpty();
        if (a == QLatin1String("--pdf")) {
            if (!hasValue)
                return bad(QStringLiteral("--pdf braucht einen Dateinamen"));
            const QString v = args[++i];
            // "-" stays as it is: made absolute, it would name a file in the current folder
            // instead of standard output.
            target.pdfPath = v == QLatin1String("-") ? v : QFileInfo(v).absoluteFilePath();
        } else if (a == QLatin1String("--printer")) {
            if (!hasValue)
                return bad(QStringLiteral("--printer braucht einen Druckernamen"));
            target.printerName = args[++i];
        } else {
            return bad(QStringLiteral("unbekannte Angabe %1").arg(a));
        }
    }
    if (!target.pdfPath.isEmpty() && !target.printerName.isEmpty())
        return bad(QStringLiteral("--pdf und --printer schließen sich aus"));

    RecordingPrompts prompts;
    prompts.echoToStderr = true;
    PrinterDocument printer(target, &prompts);
    // Asked before the sheet is printed, so a refused file ends with its reason and code 2, apart
    // from the usage errors above.
    if (const QString why = printer.checkPdfTarget(); !why.isEmpty()) {
        say(QStringLiteral("Die PDF-Datei \"%1\" wird nicht geschrieben: %2").arg(target.pdfPath, why));
        return 2;
    }
    QString error;
    if (!printCalibrationSheet(printer, &error)) {
        // Line breaks in the error text become spaces, so the message stays on one line behind its
        // prefix.
        say(error.replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        return 2;
    }
    // Without an output path the printer's name is reported instead.
    QString where = printer.lastOutputPath().isEmpty() ? printer.printerName() : printer.lastOutputPath();
    if (where == QLatin1String("-"))
        where = QStringLiteral("Standardausgabe");
    say(QStringLiteral("Testblatt gedruckt: %1").arg(where));
    return 0;
}
