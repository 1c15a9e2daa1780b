// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The pages of a print job drawn on several cores. The job walks the sheet and
// the records as always and hands each label here: its asked texts are asked at
// once, in label order, its record is copied, and whole pages go to worker
// threads, each drawing into a PDF part file of its own in the spool folder.
// The printer document takes the parts over and joins them in order when it is
// ended, so a document kept open across jobs stays one document. A page of the
// document already begun, and with "Druck nicht beenden" the job's unfinished
// last page, are drawn on the printer document itself, where the next job goes on.

#include "labelrender.h"
#include "pagedocument.h"

#include <QString>

#include <functional>
#include <memory>

class DrawingSurface;
class LabelDocument;
class UserPrompts;
struct PrintJobInput;

// Workers for a job of `pages` pages into a document of `documentPages` so far:
// `wanted`, at most 8 and no more than the pages; 0 the cores available, then
// 1 (drawing on the printer document as always) for a job of a few pages or a
// document of more than 5,000 pages, whose joining would take too much memory.
int printWorkers(int wanted, qint64 pages, qint64 documentPages = 0);

class ParallelPages {
public:
    // What a label's drawing left to tell, as renderLabel gives it; cutAt: the
    // record (without one the label) whose text block left lines out, else 0.
    using Tell = std::function<void(const QString &failure, const QString &codeFailure, qint64 cutAt)>;

    // Active when surface is a printer document and more than one worker is wanted
    // for `labels` labels; otherwise the job draws as always.
    ParallelPages(const LabelDocument &doc, PrinterOutput printer, const PrintJobInput &in, qint64 labels,
                  UserPrompts &prompts);
    ~ParallelPages(); // stops the workers; pages not finished are discarded
    ParallelPages(const ParallelPages &) = delete;
    ParallelPages &operator=(const ParallelPages &) = delete;

    bool active() const { return m_workers > 0; }
    int workers() const { return m_workers; }

    // Label ri (its record current in ri.record) is the next on the page. Waits
    // while too many pages are still to be drawn.
    void add(const LabelRenderInput &ri);
    // The page is full.
    void endPage();
    // Tells what the labels drawn so far left to tell, in label order.
    void tellDrawn(const Tell &tell);
    // Waits for the workers and gives the pages to the printer document, or with
    // discard removes them; then tells the rest.
    void finish(bool discard, const Tell &tell);

private:
    struct Shared;
    void drawHere(const LabelRenderInput &ri);
    void dispatch();

    const LabelDocument &m_doc;
    DrawingSurface &m_surface;
    PageDocument &m_pages;
    JoinedPages *m_joined = nullptr; // what takes the workers' pages
    UserPrompts &m_prompts;
    bool m_keepOpen = false;
    int m_workers = 0;
    bool m_direct = false; // drawing on the printer document's page already begun
    bool m_mayAsk = false; // labels are walked here first for their questions
    std::unique_ptr<Shared> m_shared;
};
