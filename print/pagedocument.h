// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The document a job's pages go into, apart from the surface they are drawn on:
// its paper and orientation, the printer offsets, page breaks, and handing the
// document on or throwing it away. A printer spool, the preview and the test
// recorder are both a DrawingSurface and a PageDocument; the job takes the two
// side by side.

#include "drawingsurface.h"
#include "labeldocument.h"
#include "labelprinter.h"
#include "printertarget.h"

#include <QString>

#include <concepts>

class JoinedPages;

class PageDocument {
public:
    virtual ~PageDocument() = default;

    virtual int Orientation() const { return 1; } // 1 portrait, 2 landscape
    virtual bool setOrientation(int orientation) { return orientation == 1; }
    // The paper the pages are laid on, upright; refused while a document is open.
    virtual bool setPaper(const SheetPaper &paper) { return paper == SheetPaper{}; }
    // Where the printable area begins on the paper, mm, for a document not yet
    // open that lays the labels where they lie on the sheet (a PDF file).
    virtual void setOffsets(double left, double top) { (void)left; (void)top; }
    // Where the document goes; false when it cannot change now (a document is open).
    virtual PrintTarget target() const { return currentPrintTarget(); }
    virtual bool setTarget(const PrintTarget &target) { (void)target; return false; }
    virtual QString DeviceName() const { return {}; }
    // The default media of the printer the document goes to; empty for a PDF.
    virtual QueueMedia printerMedia() const { return {}; }
    virtual bool documentOpen() const { return false; }
    virtual void NewPage() {}
    // False with a German description in lastError() when the document could not be handed on.
    virtual bool EndDoc() { return true; }
    virtual void KillDoc() {}
    virtual QString lastError() const { return {}; }

    // Pages drawn elsewhere (a job on several cores) go into this document
    // through this; null when it takes none.
    virtual JoinedPages *joinedPages() { return nullptr; }
};

// A printer: the surface to draw on and the document its pages go into, which
// are one object for every printer the programs have.
struct PrinterOutput {
    DrawingSurface &surface;
    PageDocument &pages;

    PrinterOutput(DrawingSurface &s, PageDocument &p) : surface(s), pages(p) {}
    template <typename Both>
        requires std::derived_from<Both, DrawingSurface> && std::derived_from<Both, PageDocument>
    PrinterOutput(Both &both) : surface(both), pages(both)
    {
    }
};
