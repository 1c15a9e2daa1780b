// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A worker's drawing surface in a job printed on several cores: whole pages into
// a PDF file of its own in the spool folder, laid out as the printer document's
// spool is, so its pages can be joined into that document unchanged.

#include "paintersurface.h"

#include <QPageLayout>
#include <QString>

#include <memory>

class QPdfWriter;

// Keeps the PDF writer's page buffers in the heap (once per process).
void keepPdfPageBuffers();

struct PartLayout {
    QPageLayout page; // the whole paper, no margins
    double dpi = 1200;
    QSizeF area;      // the printable area, mm
    QPointF origin;   // where it begins on the paper, mm
};

class PdfPageList;

// A printer document that takes pages drawn into part files elsewhere: the
// layout to draw them in, whether a page of its own is being drawn, and taking
// them over (after its pages drawn so far, before any drawn later).
class JoinedPages {
public:
    virtual ~JoinedPages() = default;
    virtual PartLayout partLayout() const = 0;
    virtual bool pageInProgress() const = 0;
    virtual int pageCount() const = 0;
    virtual void appendPages(PdfPageList &pages) = 0;
    // Pages drawn elsewhere failed: ending the document reports it as for its own pages.
    virtual void failPages(bool noRoom) = 0;
};

class PartSurface : public PainterSurface {
public:
    explicit PartSurface(const PartLayout &layout);
    ~PartSurface() override; // an unfinished part is removed

    // The part file; empty when it could not be created (lastError says why).
    QString path() const { return m_path; }
    bool ok() const { return m_error.isEmpty(); }
    QString lastError() const { return m_error; }
    // Pages begun so far; the page being drawn is pageCount() - 1.
    int pageCount() const { return m_pages; }

    // The next drawing begins a new page.
    void NewPage() { m_pagePending = m_painter != nullptr; }
    // Finishes the file; false when it could not be written. The file stays.
    bool finish();
    // Removes the file.
    void discard();
    // The file is someone else's now: not removed with the surface.
    void keepFile() { m_path.clear(); }
    // The disk filled up: the part stopped.
    bool noRoom() const { return m_noRoom; }

protected:
    QPainter *drawingPainter() override;

private:
    PartLayout m_layout;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painterObj;
    QPainter *m_painter = nullptr;
    QString m_path, m_error;
    bool m_pagePending = false;
    bool m_noRoom = false;
    int m_pages = 0;
};
