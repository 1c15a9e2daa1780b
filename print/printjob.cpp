// SPDX-License-Identifier: GPL-2.0-or-later
#include "printjob.h"

#include "databaselink.h"

#include "barcodeencoder.h"
#include "dataaccess.h"
#include "drawingsurface.h"
#include "labeldocument.h"
#include "labelrender.h"
#include "listing.h"
#include "paralleljob.h"
#include "sheetcursor.h"
#include "readbudget.h"
#include "userprompts.h"
#include "units.h"

#include <climits>
#include <cmath>
#include <memory>

// Lays a label onto the sheet's grid once per copy or linked record and hands the pages to the
// printer. runPrintJob sets the page, opens the linked table if there is one, and has planRecords
// turn the selection into a number of labels. Its loop then moves cursor, plan walk and recordset
// forward together, drawing each label here or passing it to ParallelPages. Results from both ways
// go through one callback, which keeps messages to one per kind. Paper and offsets must be set
// before the first drawing opens the document, and parallel work finished before the document is
// ended or killed.
static int wholeMm(double v)
{
    // Tested first because std::clamp hands NaN back unchanged, and NaN has no int value.
    if (!std::isfinite(v))
        return 0;
    // The limit of 1e9 lies within a 32-bit int (about 2.147e9), so the rounded result fits.
    return roundHalfEvenInt(std::clamp(v, -1e9, 1e9));
}

static QString statusLine(qint64 k, qint64 count)
{
    return QStringLiteral("drucke Label: %1 von: %2").arg(k).arg(count);
}

// Returns true only when both objects exist. If the database opens but the recordset does not, *db
// stays set and the caller has to close it, which OpenSource does.
bool openLinkedSource(const LabelDocument &doc, std::unique_ptr<dao::Database> *db,
                      std::unique_ptr<dao::Recordset> *rs, QString *error)
{
    QString source = doc.link.DbTable;
    // The marker has four characters: "(A)>Kunden" opens "Kunden".
    if (source.startsWith(QLatin1String("(A)>")))
        source = source.mid(4);
    *db = dao::OpenDatabase(linkedDatabaseName(doc), doc.link.DbType, error);
    // Skipped after a failed open, so the error text from OpenDatabase is kept.
    if (*db)
        *rs = (*db)->OpenForwardOnly(source, error);
    return *db && *rs;
}

// One message for the job's labels whose text block left lines out: which
// records (or labels, without a table), the first twenty of them.
static QString cutBlockText(const LabelDocument &doc, bool linked, const QList<qint64> &which)
{
    QStringList numbers;
    for (qsizetype i = 0; i < which.size() && i < 20; ++i)
        numbers << QString::number(which[i]);
    QString list = numbers.join(QStringLiteral(", "));
    // With 23 entries, 20 are listed and " und 3 weitere" follows.
    if (which.size() > 20)
        list += QStringLiteral(" und %1 weitere").arg(which.size() - 20);
    // One arg() call with three strings fills all places at once, so a "%2" inside a file name is
    // not taken for a placeholder.
    return QStringLiteral("Im Label \"%1\" passt ein Textblock nicht in seinen Rahmen; Zeilen fehlen %2: %3")
        .arg(listingLabelName(doc.filePath), linked ? QStringLiteral("bei den Datensätzen") : QStringLiteral("auf den Labeln"),
             list);
}

static QString missingFieldText(const LabelDocument &doc, const QString &field)
{
    return QStringLiteral("Anzahl aus Feld: die Tabelle \"%1\" hat kein Feld \"%2\".").arg(doc.link.DbTable, field);
}

namespace {
// The linked table while a job reads it, closed on every way out.
struct OpenSource {
    // Declared before rs, so it is destroyed after it: the recordset goes before the database it
    // came from.
    std::unique_ptr<dao::Database> db;
    std::unique_ptr<dao::Recordset> rs;
    ~OpenSource()
    {
        if (rs)
            rs->Close();
        if (db)
            db->Close();
    }
};
} // namespace

// A dry run of the checks and the plan in runPrintJob. The plan is a plain value and stays valid
// after the source closes on return. *error is written in every case and is empty on success.
std::optional<RecordPlan> planLinkedPrint(const LabelDocument &doc, const RecordSelection &records,
                                          const QString &copiesField, QString *error)
{
    OpenSource source;
    std::unique_ptr<dao::Recordset> &rs = source.rs;
    QString why;
    std::optional<RecordPlan> plan;
    // The order matters: hasField needs the recordset opened one step earlier. A failed open
    // replaces the detailed text in why with a fixed sentence.
    if (!doc.LinkComplete)
        why = QStringLiteral("Das Label ist mit keiner Tabelle verknüpft.");
    else if (!openLinkedSource(doc, &source.db, &rs, &why))
        why = QStringLiteral("Fehler beim Öffnen der Datentabelle");
    else if (!copiesField.isEmpty() && !hasField(*rs, copiesField))
        why = missingFieldText(doc, copiesField);
    else
        plan = planRecords(*rs, records, copiesField);
    if (error)
        *error = why;
    return plan;
}

void setSheetPage(PageDocument &pages, const SheetFormat &sheet)
{
    pages.setPaper(sheet.Paper);
    // PaperMode 1 asks for orientation 2, any other value for 1; the comparison below skips the
    // call when nothing changes.
    const int wanted = sheet.PaperMode == 1 ? 2 : 1;
    if (pages.Orientation() != wanted)
        pages.setOrientation(wanted);
}


PrintJobResult runPrintJob(const LabelDocument &doc, PrinterOutput printer, const PrintJobInput &in,
                           UserPrompts &prompts, PrintJobObserver *observer)
{
    DrawingSurface &surface = printer.surface;
    PageDocument &pages = printer.pages;
    PrintJobObserver none;
    PrintJobObserver &obs = observer ? *observer : none;
    // The database's slow readers (counting, a saved query) share one budget per job.
    const ReadBudgetScope timeScope;
    // A refused job hands the start position back as it was, because these fields are filled
    // before the early returns.
    PrintJobResult result;
    result.nextColumn = in.startColumn;
    result.nextRow = in.startRow;

    const SheetFormat &sh = doc.sheet;
    setSheetPage(pages, sh);

    // Into a PDF the labels go where they lie on the sheet: its printable area
    // begins at this job's printer offsets (for a document not yet open).
    pages.setOffsets(in.borderLeft, in.borderTop);

    surface.FillStyle = 1;
    surface.DrawWidth = 1;
    // Three returns follow, and each has to switch the wait cursor off again.
    prompts.setWaitCursor(true);

    // Measured after setSheetPage, so a surface whose size follows the paper reports that of this
    // job.
    const int SW = wholeMm(surface.ScaleWidth());
    const int SH = wholeMm(surface.ScaleHeight());
    SheetCursor cursor(sh, in.startColumn, in.startRow, in.labelPerPage, in.borderLeft, in.borderTop);
    // A negative count prints nothing. For a linked label the plan replaces this value below.
    qint64 count = std::max(0, in.count);

    const bool linked = doc.LinkComplete;
    OpenSource source;
    std::unique_ptr<dao::Recordset> &rs = source.rs;
    RecordPlan plan;
    if (linked) {
        QString error;
        if (!openLinkedSource(doc, &source.db, &rs, &error)) {
            // doc is const here, so the failed link is only noted in the answers, for the caller
            // to apply.
            result.answers.linkDropped = true;
            prompts.message(QStringLiteral("Datenbankzugriff-Fehler"),
                            QStringLiteral("Fehler beim Öffnen der Datentabelle\r\n") + dao::maskSecrets(error),
                            MsgIcon::Stop);
            prompts.setWaitCursor(false);
            return result;
        }
        if (!in.copiesField.isEmpty() && !hasField(*rs, in.copiesField)) {
            result.copiesFieldMissing = true;
            prompts.message(QStringLiteral("Fehler beim Druck"), missingFieldText(doc, in.copiesField), MsgIcon::Stop);
            prompts.setWaitCursor(false);
            return result;
        }
        // A table that holds less than it says is printed as it is, and the user told so.
        if (!rs->notice().isEmpty())
            prompts.message(QStringLiteral("Datenbankzugriff-Fehler"), rs->notice(), MsgIcon::Exclamation);
        plan = planRecords(*rs, in.records, in.copiesField);
        count = plan.labels;
        // The count is 64-bit but the observer takes an int, hence the cap at INT_MAX.
        obs.progressMaximum(int(std::min<qint64>(count, INT_MAX)));
        // Told once, before the first label.
        if (const QString refused = refusedCopiesMessage(plan, in.copiesField); !refused.isEmpty())
            prompts.message(QStringLiteral("Fehler beim Druck"), refused, MsgIcon::None);
    }
    // Set only after the refusals above, so printed tells a refused job from one that ran, even if
    // it is cancelled later.
    result.printed = true;
    // Without a table the plan is empty; each use of the walk is guarded by rs.
    RecordWalk walk(plan);

    bool reported = false, codeReported = false;
    QList<qint64> cut; // records (labels) whose text block left lines out
    // Takes the outcome of one label. cutAt 0 means nothing was cut, which is unambiguous since
    // labels and records count from 1. Counters rise for each label concerned, while the messages
    // appear once per job.
    const auto tell = [&](const QString &failure, const QString &codeFailure, qint64 cutAt) {
        if (cutAt) {
            ++result.labelsWithCutBlock;
            if (cut.isEmpty() || cut.last() != cutAt) // copies of one record name it once
                cut.append(cutAt);
        }
        if (!failure.isEmpty() && !reported) {
            prompts.message(QStringLiteral("Fehler beim Druck"), failure, MsgIcon::None);
            reported = true;
        }
        if (!codeFailure.isEmpty()) {
            ++result.labelsWithoutCode;
            if (!codeReported) {
                prompts.message(QStringLiteral("Fehler beim Druck"), codeFailure, MsgIcon::Exclamation);
                codeReported = true;
            }
        }
    };
    BarcodeEncoder ownEncoder; // a value shared by many labels is encoded once
    BarcodeEncoder &encoder = in.encoder ? *in.encoder : ownEncoder;
    // Created after planning because it is given the final count.
    ParallelPages parallel(doc, printer, in, count, prompts);
    // Runs one pass more than there are labels. With count 3, the pass k = 4 only settles the
    // cursor and reports where the next label would go, then leaves before drawing; with count 0
    // it is the sole pass.
    for (qint64 k = 1; k <= count + 1; ++k, cursor.advance()) {
        cursor.settle();
        const QPointF at = cursor.place();

        if (observer) // no one reads it otherwise: spare the formatting per label
            obs.statusText(statusLine(k, count));
        // Events handled here can set the cancel that cancelRequested reads a few lines on.
        prompts.processEvents();
        obs.position(cursor.column(), cursor.row());

        if (k > count) {
            obs.statusText(QStringLiteral("bitte warten ..."));
            prompts.processEvents();
            break;
        }

        obs.progressStep();
        if (obs.cancelRequested()) {
            result.cancelled = true;
            break;
        }

        if (rs) {
            // The recordset only moves forward. Records left out by the plan are stepped over, and
            // when the wanted position is already reached nothing moves, so further copies use the
            // same row.
            const qint64 wanted = walk.position();
            while (rs->position() < wanted && !rs->Eof())
                rs->MoveNext();
            // The table lost rows or its source failed: what was drawn is not passed on.
            if (rs->Eof() && !rs->failure().isEmpty()) {
                result.sourceFailed = true;
                prompts.message(QStringLiteral("Fehler beim Druck"),
                                QStringLiteral("Der Druck wurde abgebrochen.\r\n") + dao::maskSecrets(rs->failure()),
                                MsgIcon::Stop);
                break;
            }
        }
        LabelRenderInput ri;
        ri.X = at.x();
        ri.Y = at.y();
        ri.number = k;
        ri.record = rs.get();
        ri.SW = SW;
        ri.SH = SH;
        ri.border = in.border;
        ri.encoder = &encoder;
        ri.answers = &result.answers;
        ri.codeDotMm = in.codeDotMm;
        ri.recordNumber = rs ? walk.recordNumber() : 0;
        if (parallel.active()) {
            parallel.add(ri);
            // Passes on results through the same callback as the direct path, so both count and
            // report alike.
            parallel.tellDrawn(tell);
        } else {
            QString codeFailure;
            bool blockCut = false;
            const QString failure = renderLabel(surface, doc, ri, prompts, &codeFailure, &blockCut);
            // Names the record for a linked label, otherwise the label: a cut seventh label
            // without a table is listed as 7.
            tell(failure, codeFailure, blockCut ? (ri.recordNumber ? ri.recordNumber : k) : 0);
        }
        ++result.labelsDrawn;

        // Ends the page right after the label that fills it, also when that was the last label of
        // the job.
        if (cursor.sheetFull()) {
            if (parallel.active())
                parallel.endPage();
            else
                pages.NewPage();
        }
        if (rs)
            walk.advance();
    }

    // Must come before the messages and the end of the document: it can still call tell, which
    // adds to cut and to the counters.
    parallel.finish(result.cancelled || result.sourceFailed, tell);

    if (linked && plan.beyondEnd && !result.cancelled && !result.sourceFailed)
        prompts.message(QStringLiteral("Label drucken"), beyondEndNote(plan, result.labelsDrawn),
                        MsgIcon::Information);

    // Never a silently cut address: told once for the job.
    if (!cut.isEmpty())
        prompts.message(QStringLiteral("Fehler beim Druck"), cutBlockText(doc, linked, cut), MsgIcon::Exclamation);

    if (result.cancelled || result.sourceFailed) {
        obs.statusText(QStringLiteral("bitte warten ..."));
        prompts.processEvents();
        // KillDoc discards the pages. Unless keepOpen is set, EndDoc is still called afterwards,
        // on a document already gone.
        pages.KillDoc();
    }
    // With keepOpen the document stays open and the cursor is not reset, so the result carries the
    // next place on the sheet for a following job.
    if (!in.keepOpen) {
        cursor.reset();
        obs.position(cursor.column(), cursor.row());
        if (!pages.EndDoc()) {
            // The labels did not reach the printer: say so rather than finish quietly.
            result.delivered = false;
            prompts.message(QStringLiteral("Fehler beim Druck"), pages.lastError(), MsgIcon::Stop);
        }
    }
    result.nextColumn = cursor.column();
    result.nextRow = cursor.row();

    obs.statusText(QString());
    prompts.setWaitCursor(false);
    return result;
}
