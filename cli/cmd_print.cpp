// SPDX-License-Identifier: GPL-2.0-or-later
// lbltool print: the batch printer's run without a window. Each file is read
// with the programs' reader and printed into one printer document, continuing
// on the sheet where the previous file stopped; the document is ended once.
#include "commands.h"

#include "batchrun.h"
#include "jobinputs.h"
#include "labeldocument.h"
#include "labelfile.h"
#include "messagetext.h"
#include "outputfile.h"
#include "printerdocument.h"
#include "previewpng.h"
#include "previewsurface.h"
#include "printjob.h"
#include "recordselection.h"
#include "settings.h"
#include "userprompts.h"
#include "units.h"
#include "zpldocument.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <cstdio>

namespace {

void say(const QString &text) { std::fprintf(stderr, "lbltool print: %s\n", qUtf8Printable(text)); }

int bad(const QString &text)
{
    say(text);
    return commandUsage("print");
}

bool parsePair(const QString &s, double *a, double *b)
{
    const QStringList parts = s.split(QLatin1Char(','));
    if (parts.size() != 2)
        return false;
    bool ok1 = false, ok2 = false;
    *a = parts[0].trimmed().toDouble(&ok1);
    *b = parts[1].trimmed().toDouble(&ok2);
    return ok1 && ok2 && std::isfinite(*a) && std::isfinite(*b);
}

// Fills path and counts from one argument. A count that is left out keeps the default of
// BatchEntry; the range is checked afterwards by withinLimits().
bool parseFileArgument(const QString &arg, BatchEntry *run)
{
    // The first group is lazy, so trailing counts are split off: "A.LBL:5:2" gives A.LBL, 5 labels
    // and 2 prints, "A.LBL:5" only the labels. The colon of a drive letter stays in the path
    // because no digits follow it.
    static const QRegularExpression re(QStringLiteral("^(.+?)(?::(\\d+))?(?::(\\d+))?$"));
    const QRegularExpressionMatch m = re.match(arg);
    if (!m.hasMatch())
        return false;
    run->path = m.captured(1);
    // A file whose own name ends in ":digits" is taken as it is.
    if (QFileInfo::exists(arg) && !QFileInfo::exists(run->path)) {
        run->path = arg;
        return true;
    }
    bool ok = true;
    if (m.hasCaptured(2))
        run->labels = m.captured(2).toLongLong(&ok);
    if (ok && m.hasCaptured(3))
        run->prints = m.captured(3).toLongLong(&ok);
    // Zero labels are taken as one, but zero prints are left for withinLimits() to refuse. A
    // number too large for 64 bits also arrives here as 0; ok is then false and the argument is
    // still rejected.
    if (run->labels == 0)
        run->labels = 1;
    return ok;
}

// The limits of the print dialog's count and of the batch list's prints.
constexpr qint64 kMaxLabels = 9999;
constexpr qint64 kMaxPrints = 999;
// The printer offsets the settings dialog takes, mm; start slots a sheet can have.
constexpr int kMaxOffset = 999;
constexpr int kMaxStart = 999;
bool withinLimits(const BatchEntry &run)
{
    return run.labels >= 1 && run.labels <= kMaxLabels && run.prints >= 1 && run.prints <= kMaxPrints;
}

// A document read before as it was read: its state and what the reader noted.
void adoptDocument(LabelDocument &to, const LabelDocument &from)
{
    to.ClearLabel();
    to.setState(from.state());
    to.baseFolder = from.baseFolder;
    to.filePath = from.filePath;
    to.importReport = from.importReport;
    to.importLeftOut = from.importLeftOut;
}

// A run that puts no label on paper is no print, whatever stopped it.
QString nothingPrintedText(bool failed)
{
    return failed ? QStringLiteral("keine Label gedruckt")
                  : QStringLiteral("keine Label gedruckt: die gewählten Datensätze und Anzahlen ergeben kein Label");
}

// The end of a ZPL run: a file is kept only when the run printed.
int finishZpl(ZplDocument &zpl, OutputFile &target, const BatchRunResult &result, bool stopped, bool failed,
              qint64 withoutCode)
{
    if (stopped || result.labelsDrawn == 0) {
        zpl.KillDoc();
        target.cancel();
        say(stopped ? QStringLiteral("nichts gedruckt") : nothingPrintedText(failed));
        return 2;
    }
    if (withoutCode > 0)
        say(QStringLiteral("%1 Label ohne ihren Code").arg(withoutCode));
    const bool ended = zpl.EndDoc();
    if (!ended || !target.commit()) {
        const QString why = ended ? QStringLiteral("Das ZPL-Programm konnte nicht gespeichert werden: %1")
                                        .arg(target.errorString())
                                  : zpl.lastError();
        target.cancel();
        say(why);
        return 2;
    }
    say(QStringLiteral("%1 Label als ZPL geschrieben (%2 x %3 Punkte)")
            .arg(result.labelsDrawn).arg(zpl.dots().width()).arg(zpl.dots().height()));
    return failed ? 2 : 0;
}

} // namespace

int cmdPrint(const QStringList &args)
{
    PrintTarget target;
    bool border = false;
    double startCol = 1, startRow = 1;
    // The stored offsets as the batch printer takes them, in whole mm.
    int wholeTop = 6, wholeLeft = 6;
    SettingsStore::loadWholeOffsets(&wholeTop, &wholeLeft);
    double borderTop = wholeTop, borderLeft = wholeLeft;
    std::optional<QString> answer;
    // Linked labels: these replace the choice a file keeps.
    std::optional<QString> records, copiesField;
    QString pngDir; // the preview's pages as pictures instead of printing
    QString zplOut; // a ZPL program instead of a printer document
    int dpi = 0, copies = 0;
    int threads = 0; // pages drawn on as many cores as there are
    QList<BatchEntry> runs;

    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        auto next = [&](QString *out) {
            if (i + 1 >= args.size())
                return false;
            *out = args[++i];
            return true;
        };
        QString v;
        if (a == QLatin1String("--pdf")) {
            if (!next(&v) || v.isEmpty())
                return bad(QStringLiteral("--pdf braucht einen Dateinamen"));
            target.pdfPath = v == QLatin1String("-") ? v : QFileInfo(v).absoluteFilePath();
        } else if (a == QLatin1String("--printer")) {
            if (!next(&v) || v.isEmpty())
                return bad(QStringLiteral("--printer braucht einen Druckernamen"));
            target.printerName = v;
        } else if (a == QLatin1String("--png")) {
            if (!next(&v) || v.isEmpty())
                return bad(QStringLiteral("--png braucht einen Ordner"));
            pngDir = v;
        } else if (a == QLatin1String("--zpl")) {
            if (!next(&v) || v.isEmpty())
                return bad(QStringLiteral("--zpl braucht einen Dateinamen oder - für die Standardausgabe"));
            zplOut = v;
        } else if (a == QLatin1String("--dpi")) {
            bool ok = false;
            if (!next(&v) || !ZplDocument::isSupportedDpi(dpi = v.toInt(&ok)) || !ok)
                return bad(QStringLiteral("--dpi erwartet 203, 300 oder 600"));
        } else if (a == QLatin1String("--copies")) {
            bool ok = false;
            if (!next(&v) || (copies = v.toInt(&ok), !ok) || copies < 1 || copies > kMaxPrints)
                return bad(QStringLiteral("--copies erwartet eine Anzahl von 1 bis %1").arg(kMaxPrints));
        } else if (a == QLatin1String("--start")) {
            // Whole numbers as the dialog's fields take; 0 and beyond the sheet mean 1.
            const auto whole = [](double d) { return d == std::floor(d) && d >= 0 && d <= kMaxStart; };
            if (!next(&v) || !parsePair(v, &startCol, &startRow) || !whole(startCol) || !whole(startRow))
                return bad(QStringLiteral("--start erwartet SPALTE,REIHE als ganze Zahlen von 0 bis %1").arg(kMaxStart));
        } else if (a == QLatin1String("--offsets")) {
            const auto plausible = [](double d) { return d >= -kMaxOffset && d <= kMaxOffset; };
            if (!next(&v) || !parsePair(v, &borderLeft, &borderTop) || !plausible(borderLeft) || !plausible(borderTop))
                return bad(QStringLiteral("--offsets erwartet LINKS,OBEN in mm, jeweils von %1 bis %2")
                               .arg(-kMaxOffset).arg(kMaxOffset));
        } else if (a == QLatin1String("--border")) {
            border = true;
        } else if (a == QLatin1String("--answer")) {
            if (!next(&v))
                return bad(QStringLiteral("--answer braucht einen Text"));
            answer = v;
        } else if (a == QLatin1String("--records")) {
            QString why;
            if (!next(&v))
                return bad(QStringLiteral("--records braucht Bereiche wie 1-20;25;30-"));
            if (!RecordSelection::parse(v, &why))
                return bad(why);
            records = v;
        } else if (a == QLatin1String("--copies-field")) {
            if (!next(&v) || v.isEmpty())
                return bad(QStringLiteral("--copies-field braucht einen Feldnamen"));
            copiesField = v;
        } else if (a == QLatin1String("--threads")) {
            bool ok = false;
            if (next(&v))
                threads = v.toInt(&ok);
            if (!ok || threads < 1 || threads > 64)
                return bad(QStringLiteral("--threads erwartet eine Zahl von 1 bis 64"));
        } else if (a.startsWith(QLatin1String("--"))) {
            return bad(QStringLiteral("unbekannte Option %1").arg(a));
        } else {
            BatchEntry run;
            if (!parseFileArgument(a, &run))
                return bad(QStringLiteral("ungültige Angabe %1").arg(a));
            if (!withinLimits(run))
                return bad(QStringLiteral("%1: die Anzahl der Label muss zwischen 1 und %2 liegen, die der Drucke "
                                          "zwischen 1 und %3").arg(a).arg(kMaxLabels).arg(kMaxPrints));
            runs.append(run);
        }
    }
    if (runs.isEmpty())
        return bad(QStringLiteral("keine Labeldatei angegeben"));
    if (!target.pdfPath.isEmpty() && !target.printerName.isEmpty())
        return bad(QStringLiteral("--pdf und --printer schließen sich aus"));
    if (!pngDir.isEmpty() && !target.pdfPath.isEmpty())
        return bad(QStringLiteral("--pdf und --png schließen sich aus"));
    if (!zplOut.isEmpty() && (!pngDir.isEmpty() || !target.pdfPath.isEmpty() || !target.printerName.isEmpty()))
        return bad(QStringLiteral("--zpl schließt --pdf, --printer und --png aus"));
    if (dpi && zplOut.isEmpty())
        return bad(QStringLiteral("--dpi gilt nur mit --zpl"));
    if (copies && zplOut.isEmpty() && target.printerName.isEmpty())
        return bad(QStringLiteral("--copies gilt nur mit --printer oder --zpl"));
    const bool offsetsGiven = args.contains(QStringLiteral("--offsets"));
    for (const BatchEntry &r : runs)
        if (!QFileInfo(r.path).isFile()) {
            say(QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(r.path));
            return 2;
        }

    RecordingPrompts prompts;
    prompts.echoToStderr = true;
    prompts.fixedInputAnswer = answer;

    PrinterDocument printer(target, &prompts);
    printer.setOffsets(borderLeft, borderTop);
    printer.setCopies(std::max(1, copies));
    // The PDF may replace none of the label files; their pictures and tables are
    // checked as each file is read, all before anything is written.
    for (const BatchEntry &r : runs)
        printer.addInputs({QFileInfo(r.path).absoluteFilePath()});
    if (const QString why = printer.checkPdfTarget(); !why.isEmpty()) {
        say(QStringLiteral("Die PDF-Datei \"%1\" wird nicht geschrieben: %2").arg(target.pdfPath, why));
        return 2;
    }
    const std::unique_ptr<PreviewSurface> preview = pngDir.isEmpty() ? nullptr : pngPreview(target, borderLeft, borderTop);

    // A label printer's origin is the label's corner: no offsets unless asked for.
    // Its port (a device, a pipe) is written into as it is; a file is replaced
    // when the program is complete; none of the label files is either.
    OutputFile zplTarget(zplOut);
    zplTarget.allowPrinterPort();
    std::unique_ptr<ZplDocument> zpl;
    if (!zplOut.isEmpty()) {
        for (const BatchEntry &r : runs)
            zplTarget.addInputs({QFileInfo(r.path).absoluteFilePath()});
        if (!zplTarget.open()) {
            say(QStringLiteral("Das ZPL-Programm %1 wird nicht geschrieben: %2")
                    .arg(quotedValue(zplOut), zplTarget.errorString()));
            return 2;
        }
        zpl = std::make_unique<ZplDocument>(*zplTarget.device(), dpi ? dpi : 203, QSizeF(10, 10), std::max(1, copies));
        if (!offsetsGiven)
            borderLeft = borderTop = 0;
    }

    // The start position is corrected against the sheet of the file read last
    // before the run, as the batch window's list leaves it: the last file. It is
    // read once, here; the run takes it from here when it gets to it.
    RecordingPrompts lastSaid;
    LabelDocument last;
    const BatchLoad lastLoaded = loadLabelForPrint(runs.last().path, last, lastSaid);
    if (lastLoaded != BatchLoad::Unreadable) {
        if (startCol < 1 || startCol > last.sheet.LabelsX)
            startCol = 1;
        if (startRow < 1 || startRow > last.sheet.LabelsY)
            startRow = 1;
    }

    // Each print goes straight to the job; a print error message fails the run.
    struct Steps : BatchSteps {
        LabelDocument doc;
        PrinterDocument &printer;
        ZplDocument *zpl = nullptr;
        OutputFile *zplOut = nullptr; // where the ZPL program goes: none of the inputs
        PreviewSurface *preview = nullptr;
        RecordingPrompts &prompts;
        PrintJobInput in;
        std::optional<QString> records, copiesField;
        bool printError = false;
        bool refused = false; // the run stops: nothing of it is printed
        bool importLost = false; // an imported file left something out
        qint64 withoutCode = 0; // labels whose code could not show its data
        QStringList inputs;     // every file the run read: no page picture replaces one
        Steps(PrinterDocument &p, RecordingPrompts &r) : printer(p), prompts(r) {}

        // The last file, read before the run.
        LabelDocument *readLast = nullptr;
        const RecordingPrompts *readLastSaid = nullptr;
        BatchLoad readLastLoaded = BatchLoad::Unreadable;
        int lastIndex = -1;

        BatchLoad take(int index, const BatchEntry &entry)
        {
            if (index != lastIndex || !readLast)
                return loadLabelForPrint(entry.path, doc, prompts);
            for (const RecordingPrompts::Message &m : readLastSaid->messages)
                prompts.message(m.title, m.text, m.icon, m.buttons);
            adoptDocument(doc, *readLast);
            readLast->ClearLabel(); // its pictures are held once, by the run's document
            readLast = nullptr;
            return readLastLoaded;
        }

        BatchLoad load(int index, const BatchEntry &entry) override
        {
            const qsizetype before = prompts.messages.size();
            const BatchLoad loaded = take(index, entry);
            if (loaded == BatchLoad::Unreadable && prompts.messages.size() == before)
                say(QStringLiteral("Die Datei \"%1\" konnte nicht gelesen werden.").arg(entry.path));
            if (loaded == BatchLoad::Unreadable)
                return loaded;
            importLost = importLost || doc.importLeftOut;
            const QStringList files = labelInputFiles(doc);
            inputs += files;
            printer.addInputs(files);
            if (const QString why = printer.checkPdfTarget(); !why.isEmpty()) {
                say(QStringLiteral("Die PDF-Datei \"%1\" wird nicht geschrieben: %2").arg(printer.target().pdfPath, why));
                return BatchLoad::Unreadable;
            }
            if (zplOut) {
                zplOut->addInputs(files);
                if (const QString why = zplOut->check(); !why.isEmpty()) {
                    say(QStringLiteral("Das ZPL-Programm %1 wird nicht geschrieben: %2")
                            .arg(quotedValue(zplOut->targetPath()), why));
                    return BatchLoad::Unreadable;
                }
            }
            return loaded;
        }
        PrintJobResult printOnce(qint64 labels) override
        {
            in.count = int(std::min<qint64>(labels, INT_MAX));
            in.records = {};
            in.copiesField.clear();
            if (doc.LinkComplete) {
                QString why;
                const auto sel = RecordSelection::parse(records.value_or(doc.printChoice().Records), &why);
                if (!sel) {
                    say(QStringLiteral("Datensätze: ") + why);
                    refused = true;
                    return {};
                }
                in.records = *sel;
                in.copiesField = copiesField.value_or(doc.printChoice().CopiesField);
            }
            const qsizetype msgs = prompts.messages.size();
            if (zpl)
                zpl->setLabelSize(QSizeF(doc.sheet.LabelWidth, doc.sheet.LabelHeight));
            const PrintJobResult r = preview ? runPreviewJob(doc, *preview, in, prompts)
                : zpl                        ? runPrintJob(doc, *zpl, in, prompts)
                                             : runPrintJob(doc, printer, in, prompts);
            for (qsizetype m = msgs; m < prompts.messages.size(); ++m)
                if (prompts.messages[m].title == QLatin1String("Fehler beim Druck"))
                    printError = true;
            withoutCode += r.labelsWithoutCode;
            in.startColumn = r.nextColumn;
            in.startRow = r.nextRow;
            refused = refused || r.copiesFieldMissing;
            return r;
        }
    } steps(printer, prompts);
    steps.readLast = &last;
    steps.readLastSaid = &lastSaid;
    steps.readLastLoaded = lastLoaded;
    steps.lastIndex = int(runs.size()) - 1;
    steps.preview = preview.get();
    steps.zpl = zpl.get();
    steps.zplOut = zpl ? &zplTarget : nullptr;
    if (zpl) {
        steps.in.labelPerPage = true;
        steps.in.codeDotMm = kMmPerInch / (dpi ? dpi : 203);
    } else if (!target.printerName.isEmpty() || target.pdfPath.isEmpty()) {
        // A label printer's queue: every bar a whole number of its dots.
        steps.in.codeDotMm = printer.codeDotMm();
    }
    steps.in.startColumn = int(startCol);
    steps.in.startRow = int(startRow);
    steps.in.border = border;
    steps.in.keepOpen = true;
    steps.in.threads = threads;
    steps.in.borderLeft = borderLeft;
    steps.in.borderTop = borderTop;
    steps.records = records;
    steps.copiesField = copiesField;

    const BatchRunResult result = runBatch(runs, steps.doc, steps, true);
    if (zpl)
        return finishZpl(*zpl, zplTarget, result, steps.refused || result.stopped,
                         result.linkLost || result.notPrinted || steps.printError, steps.withoutCode);
    if (result.stopped || steps.refused) {
        // Nothing of a half run reaches the printer.
        printer.KillDoc();
        if (steps.refused)
            say(QStringLiteral("nichts gedruckt"));
        return 2;
    }
    const bool failed = result.linkLost || result.notPrinted || steps.printError || steps.importLost;
    const qint64 labels = result.labelsDrawn;
    if (labels == 0) {
        printer.KillDoc();
        say(nothingPrintedText(failed));
        return 2;
    }
    // Those are no labels to pass on as printed.
    if (steps.withoutCode > 0)
        say(QStringLiteral("%1 Label ohne ihren Code").arg(steps.withoutCode));
    if (preview)
        return writePngPages(*preview, pngDir, labels, steps.inputs) && !failed ? 0 : 2;

    const int pages = printer.documentOpen() ? printer.pageCount() : 0;
    if (!printer.EndDoc()) {
        QString why = printer.lastError();
        why.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        say(why);
        return 2;
    }
    QString where = printer.lastOutputPath().isEmpty() ? printer.printerName() : printer.lastOutputPath();
    if (where == QLatin1String("-"))
        where = QStringLiteral("Standardausgabe");
    if (pages == 0)
        say(QStringLiteral("keine Label gedruckt"));
    else
        say(QStringLiteral("%1 Label auf %2 Seite(n) gedruckt: %3").arg(labels).arg(pages).arg(where));
    return failed ? 2 : 0;
}
