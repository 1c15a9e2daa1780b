// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The print preview's target: takes a print job's drawing page by page as the
// printer would get it (same printable area, same text metrics), keeps the calls
// and draws a page only when it is asked for. The sheet's slots each label went
// into are kept beside, so a page can show the unused ones faintly.

#include "labelpicture.h"
#include "pagedocument.h"
#include "paintersurface.h"
#include "printertarget.h"
#include "printjob.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QSet>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>

class PrinterDocument;
class UserPrompts;
struct DocumentState;

class PreviewSurface : public PainterSurface, public PageDocument {
public:
    // target: the printer whose paper and printable area the pages take; a target
    // with a PDF path (or no printer installed) has its area begin at the offsets.
    // borderLeft / borderTop: the printer offsets of the jobs, mm.
    explicit PreviewSurface(const PrintTarget &target = currentPrintTarget(), double borderLeft = 6,
                            double borderTop = 6);
    ~PreviewSurface() override;

    int Orientation() const override;
    bool setOrientation(int orientation) override; // refused once drawing has begun
    bool setPaper(const SheetPaper &paper) override;
    QString DeviceName() const override;
    bool documentOpen() const override { return m_open; }
    void NewPage() override;
    bool EndDoc() override;
    void KillDoc() override; // forgets every page

    // The page geometry, mm: the whole paper, and where the printable area lies on it.
    QSizeF paperSize() const;
    QRectF printableArea() const;

    int pageCount() const { return int(m_pages.size()); }
    bool ended() const { return m_ended; }

    // A label goes into slot (column, row) of sheet with the given offsets; the
    // slot belongs to the page the label's drawing goes to.
    void markSlot(const SheetFormat &sheet, double borderLeft, double borderTop, int column, int row);

    // Page `index` (from 0) on white paper at dpi; with marks the printable area
    // and the sheet's unused slots are outlined in light grey.
    QImage renderPage(int index, double dpi, bool marks = true) const;
    // Draws page `index` onto another surface: the printer for the previewed job.
    // Positions are moved by the difference of the printable areas when the
    // surface is a painter surface with another area.
    void playPage(int index, DrawingSurface &onto) const;
    // All pages, NewPage between them (and after the last when its sheet was
    // full and the document kept open); the document of onto is not ended.
    void playAll(PrinterOutput onto) const;

    struct Call;
    struct Page;

protected:
    double drawText(const QString &s, double x, double y, bool lineEnd) override;
    void drawLine(double x1, double y1, double x2, double y2, OleColor color) override;
    void drawBox(double x1, double y1, double x2, double y2, OleColor color) override;
    void drawFilledBox(double x1, double y1, double x2, double y2, OleColor color) override;
    void drawFilledBoxes(const QList<QRectF> &boxes, double x, double y, double sx, double sy,
                         OleColor color) override;
    void drawFilledPolygons(const QList<QPolygonF> &polygons, double x, double y, double sx, double sy,
                            OleColor color) override;
    void drawCircle(double cx, double cy, double r, OleColor color, double aspect) override;
    bool drawPicture(const LabelPicture &pic, double x, double y, std::optional<double> w,
                     std::optional<double> h) override;
    QPainter *drawingPainter() override { return nullptr; }

private:
    Call &record(int op);
    // A call with its four numbers and colour, for the caller to complete.
    Call &recordShape(int op, double a, double b, double c, double d, OleColor color);
    void syncArea();
    int nextPageIndex() const;

    // The sheet of a page's labels and the slots they took.
    struct PageSlots {
        SheetFormat sheet;
        double borderLeft = 0, borderTop = 0;
        QSet<int> used; // (row - 1) * LabelsX + column - 1
    };

    std::unique_ptr<PrinterDocument> m_geometry; // never opened: paper and area only
    QList<Page> m_pages;
    QMap<int, PageSlots> m_slots;
    bool m_open = false, m_pagePending = false, m_ended = false;
};

struct PreviewSurface::Call : DrawingAttributes {
    int op = 0; // see previewsurface.cpp
    double a[4] = {0, 0, 0, 0};
    bool sized = false; // a picture with width and height
    bool lineEnd = false;
    QString text;
    OleColor color = 0;
    LabelPicture picture;
    QList<QRectF> boxes; // a code's bars, shared with the job's symbol
    QList<QPolygonF> polygons;
};

struct PreviewSurface::Page {
    QList<Call> calls;
};

// Runs the print job onto preview exactly as onto the printer; the document is
// only read, the result's answers are what printing the preview applies.
// observer sees progress and is asked about cancelling; the start position it
// is not told.
PrintJobResult runPreviewJob(const LabelDocument &doc, PreviewSurface &preview, const PrintJobInput &in,
                             UserPrompts &prompts, PrintJobObserver *observer = nullptr);
