// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The print job: lays the label onto the sheet's grid, label by label.

#include "pagedocument.h"
#include "printanswers.h"
#include "recordselection.h"

#include <QString>

#include <optional>

#include <memory>

class BarcodeEncoder;
class LabelDocument;
class DrawingSurface;
class UserPrompts;
class ProgressSink;
struct SheetFormat;

namespace dao {
class Database;
class Recordset;
} // namespace dao

// The linked table as the job reads it: DbTable (a saved query without its
// marker), read forward only so a table of any size takes no more memory.
bool openLinkedSource(const LabelDocument &doc, std::unique_ptr<dao::Database> *db,
                      std::unique_ptr<dao::Recordset> *rs, QString *error);

struct PrintJobInput {
    int startColumn = 1; // counted from 1 at the left
    int startRow = 1;    // counted from 1 at the top
    int count = 1;       // ignored for a linked label
    bool border = false;   // "Label-Ränder drucken"
    bool keepOpen = false; // "Druck nicht beenden"
    double borderLeft = 6, borderTop = 6; // printer offsets, mm
    // Linked label: which records print, and a field giving labels per record
    // (empty: one each). A field the table lacks refuses the job.
    RecordSelection records;
    QString copiesField;
    // The codes' encodings, when the caller keeps them beyond the job (null:
    // the job keeps its own).
    BarcodeEncoder *encoder = nullptr;
    // Every label on a page of its own at the page's corner (less the offsets),
    // whatever the sheet's grid: label printers fed one label at a time.
    bool labelPerPage = false;
    // > 0: codes snapped to whole printer dots of this size, mm.
    double codeDotMm = 0;
    // Worker threads drawing pages into a printer document: 0 as many as the
    // cores (at most 8, one for a job of a few pages), 1 none (all drawn here).
    int threads = 0;
};

// What the job reports while it runs and leaves behind.
class PrintJobObserver {
public:
    virtual ~PrintJobObserver() = default;
    virtual void statusText(const QString &text) { (void)text; }           // lblInfo
    virtual void position(int column, int row) { (void)column; (void)row; } // txtXStart, txtYStart
    virtual void progressMaximum(int max) { (void)max; }
    virtual void progressStep() {}
    virtual bool cancelRequested() { return false; }
};

struct PrintJobResult {
    bool printed = false;   // the job ran (not refused for a failed database)
    bool cancelled = false;
    int nextColumn = 1, nextRow = 1; // what the start fields hold afterwards
    qint64 labelsDrawn = 0;
    bool delivered = true;  // false when ending the document failed (already reported)
    bool copiesFieldMissing = false; // refused: the table has no such field (already reported)
    bool sourceFailed = false; // the records stopped coming mid-job: discarded (already reported)
    qint64 labelsWithoutCode = 0; // labels whose code could not show its data (told once)
    qint64 labelsWithCutBlock = 0; // labels whose text block left lines out (told once)
    // What was asked and learnt: the document is only read; the caller applies
    // what the label keeps (applyPrintAnswers).
    PrintAnswers answers;
};

// The page of the sheet: its paper, turned for a landscape sheet. Refused (and
// fine) while the document is open.
void setSheetPage(PageDocument &pages, const SheetFormat &sheet);

// Draws the labels onto printer.surface; pages, paper, offsets and the end or
// cancel of the document go to printer.pages.
PrintJobResult runPrintJob(const LabelDocument &doc, PrinterOutput printer, const PrintJobInput &in,
                           UserPrompts &prompts, PrintJobObserver *observer = nullptr);

// What a job on the linked label would print with this choice, without printing;
// nullopt with a German reason when the table does not open or lacks the field.
std::optional<RecordPlan> planLinkedPrint(const LabelDocument &doc, const RecordSelection &records,
                                          const QString &copiesField, QString *error = nullptr);
