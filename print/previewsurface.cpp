// SPDX-License-Identifier: GPL-2.0-or-later
#include "previewsurface.h"

#include "printerdocument.h"
#include "labeldocument.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QTextLayout>

#include <cmath>

namespace {
// The values of Call::op. The draw methods and playPage must agree on a[0..3] for each: two
// corners or end points for lines and boxes, centre, radius and aspect for a circle, x, y, sx, sy
// for filled boxes and polygons.
enum Op { OpText, OpLine, OpBox, OpFilledBox, OpCircle, OpPicture, OpFilledBoxes, OpFilledPolygons };

const QColor kMarkColor(200, 200, 200);
} // namespace

// The base is built before m_geometry exists, so it gets provisional resolution and area, replaced
// in the body. Its painter is null because drawing is recorded here, not painted.
PreviewSurface::PreviewSurface(const PrintTarget &target, double borderLeft, double borderTop)
    : PainterSurface(nullptr, 1200, 1200, QSizeF(210, 297)),
      m_geometry(std::make_unique<PrinterDocument>(target))
{
    // Texts measure as on the printer's spool.
    setResolution(m_geometry->dpiX(), m_geometry->dpiY());
    // Must come before syncArea, which copies the origin that these offsets can move.
    m_geometry->setOffsets(borderLeft, borderTop);
    syncArea();
}

// Defined here because the header only declares PrinterDocument and unique_ptr needs the whole
// type to delete it.
PreviewSurface::~PreviewSurface() = default;

// The base keeps its own copy of area and origin, so this has to follow every change to
// m_geometry.
void PreviewSurface::syncArea()
{
    setArea(QSizeF(m_geometry->ScaleWidth(), m_geometry->ScaleHeight()));
    setOrigin(m_geometry->origin().x(), m_geometry->origin().y());
}

int PreviewSurface::Orientation() const { return m_geometry->Orientation(); }

bool PreviewSurface::setOrientation(int orientation)
{
    // While a document is open m_geometry is not even asked: the calls recorded so far hold
    // positions that belong to the present area.
    if (m_open || !m_geometry->setOrientation(orientation))
        return false;
    syncArea();
    return true;
}

bool PreviewSurface::setPaper(const SheetPaper &paper)
{
    if (m_open || !m_geometry->setPaper(paper))
        return false;
    syncArea();
    return true;
}

QString PreviewSurface::DeviceName() const { return m_geometry->DeviceName(); }

QSizeF PreviewSurface::paperSize() const { return m_geometry->paperSizeMm(); }

QRectF PreviewSurface::printableArea() const { return QRectF(origin(), QSizeF(ScaleWidth(), ScaleHeight())); }

// Only sets a flag that record() acts on, so repeated calls still begin a single page, and a call
// before anything is drawn does nothing.
void PreviewSurface::NewPage()
{
    // As on the printer: the next drawing begins the page, none comes out empty.
    if (m_open)
        m_pagePending = true;
}

// The pages stay for showing and playing, unlike after KillDoc. Drawing after this begins a
// further page, since record() finds the document closed.
bool PreviewSurface::EndDoc()
{
    CurrentX = CurrentY = 0;
    m_open = false;
    m_pagePending = false;
    m_ended = true;
    return true;
}

void PreviewSurface::KillDoc()
{
    CurrentX = CurrentY = 0;
    m_open = false;
    m_pagePending = false;
    m_pages.clear();
    m_slots.clear();
}

// The page record() would draw on next, found without adding it; the condition must match the one
// there. With two pages it is 1 while the second goes on, and 2 when a new page is pending or the
// document is closed.
int PreviewSurface::nextPageIndex() const
{
    if (m_pages.isEmpty())
        return 0;
    return int(m_pages.size()) - 1 + ((m_pagePending || !m_open) ? 1 : 0);
}

void PreviewSurface::markSlot(const SheetFormat &sheet, double borderLeft, double borderTop, int column, int row)
{
    // The first slot marked on a page settles the sheet and offsets for the whole page; later ones
    // only add to used.
    PageSlots &s = m_slots[nextPageIndex()];
    if (s.used.isEmpty()) {
        s.sheet = sheet;
        s.borderLeft = borderLeft;
        s.borderTop = borderTop;
    }
    // Column and row count from 1, the index from 0: with 3 labels across, column 2 in row 3 gives
    // 2 * 3 + 2 - 1 = 7. renderPage looks slots up by the same formula.
    s.used.insert((row - 1) * sheet.LabelsX + column - 1);
}

// All drawing passes through here: it opens the document, begins a page if one is due and stores
// the call with the attributes in force. The reference is good only until the next call is
// recorded, as the list may move its elements.
PreviewSurface::Call &PreviewSurface::record(int op)
{
    if (!m_open || m_pagePending || m_pages.isEmpty())
        m_pages.append(Page());
    m_open = true;
    m_pagePending = false;
    m_ended = false;
    Call c;
    // Fills just the attribute part of the call, so each call can be played without knowing those
    // before it.
    static_cast<DrawingAttributes &>(c) = attributes();
    c.op = op;
    m_pages.last().calls.append(std::move(c));
    return m_pages.last().calls.last();
}

// Nothing is painted, but the caller still needs the advance in mm: 600 pixels at 600 dpi make one
// inch, kMmPerInch.
double PreviewSurface::drawText(const QString &s, double x, double y, bool lineEnd)
{
    Call &c = record(OpText);
    c.a[0] = x;
    c.a[1] = y;
    c.text = s;
    c.lineEnd = lineEnd;

    // The advance as the printer's surface measures it: shaped for a visible
    // text, plain metrics for blanks.
    return textAdvancePx(s, lineEnd) * kMmPerInch / dpiX();
}

PreviewSurface::Call &PreviewSurface::recordShape(int op, double a, double b, double c, double d, OleColor color)
{
    Call &call = record(op);
    call.a[0] = a, call.a[1] = b, call.a[2] = c, call.a[3] = d;
    call.color = color;
    return call;
}

void PreviewSurface::drawLine(double x1, double y1, double x2, double y2, OleColor color)
{
    recordShape(OpLine, x1, y1, x2, y2, color);
}

void PreviewSurface::drawBox(double x1, double y1, double x2, double y2, OleColor color)
{
    recordShape(OpBox, x1, y1, x2, y2, color);
}

void PreviewSurface::drawFilledBox(double x1, double y1, double x2, double y2, OleColor color)
{
    recordShape(OpFilledBox, x1, y1, x2, y2, color);
}

// One call for all bars of a code: a preview of many labels stays small, and
// the printer gets them as one fill again.
void PreviewSurface::drawFilledBoxes(const QList<QRectF> &boxes, double x, double y, double sx, double sy,
                                     OleColor color)
{
    recordShape(OpFilledBoxes, x, y, sx, sy, color).boxes = boxes;
}

void PreviewSurface::drawFilledPolygons(const QList<QPolygonF> &polygons, double x, double y, double sx, double sy,
                                        OleColor color)
{
    recordShape(OpFilledPolygons, x, y, sx, sy, color).polygons = polygons;
}

void PreviewSurface::drawCircle(double cx, double cy, double r, OleColor color, double aspect)
{
    recordShape(OpCircle, cx, cy, r, aspect, color);
}

bool PreviewSurface::drawPicture(const LabelPicture &pic, double x, double y, std::optional<double> w,
                                 std::optional<double> h)
{
    if (pic.isNull())
        return false; // the printer draws nothing and opens no page for it either
    Call &c = record(OpPicture);
    c.a[0] = x, c.a[1] = y;
    // Only width and height together count as a size; otherwise a[2] and a[3] stay 0 and playPage
    // calls PaintPicture without them.
    c.sized = w && h;
    if (c.sized)
        c.a[2] = *w, c.a[3] = *h;
    c.picture = pic;
    return true;
}

void PreviewSurface::playPage(int index, DrawingSurface &onto) const
{
    if (index < 0 || index >= m_pages.size())
        return;
    // Positions count from the printable area's corner, so the shift keeps them in place on the
    // paper. With origin 6 here and 4 there, x = 10 lies at 16 mm; dx = 2 makes it 12, again 16
    // mm. A surface that is no painter surface gets no shift.
    double dx = 0, dy = 0;
    if (auto *ps = dynamic_cast<PainterSurface *>(&onto)) {
        dx = origin().x() - ps->origin().x();
        dy = origin().y() - ps->origin().y();
    }
    // Line widths are device pixels: keep them as thick on paper at another resolution.
    const double widthScale = onto.TwipsPerPixelX() > 0 ? TwipsPerPixelX() / onto.TwipsPerPixelX() : 1;
    for (const Call &c : m_pages[index].calls) {
        onto.setAttributes(c);
        // Comes after setAttributes so that the scaled width is the one that holds. At half the
        // resolution the scale is 0.5 and a width of 3 becomes 2; the lower bound keeps thin lines
        // from rounding to 0.
        if (widthScale != 1)
            onto.DrawWidth = std::max(1, int(std::lround(c.drawWidth * widthScale)));
        switch (c.op) {
        case OpText:
            // Print starts at the current position, so it is set for every text; the advance
            // measured on the other surface does not add up from one text to the next.
            onto.CurrentX = c.a[0] + dx;
            onto.CurrentY = c.a[1] + dy;
            onto.Print(c.text, c.lineEnd);
            break;
        case OpLine: onto.Line(c.a[0] + dx, c.a[1] + dy, c.a[2] + dx, c.a[3] + dy, c.color); break;
        case OpBox: onto.Box(c.a[0] + dx, c.a[1] + dy, c.a[2] + dx, c.a[3] + dy, c.color); break;
        case OpFilledBox: onto.FilledBox(c.a[0] + dx, c.a[1] + dy, c.a[2] + dx, c.a[3] + dy, c.color); break;
        case OpCircle: onto.Circle(c.a[0] + dx, c.a[1] + dy, c.a[2], c.color, c.a[3]); break;
        case OpFilledBoxes: onto.FilledBoxes(c.boxes, c.a[0] + dx, c.a[1] + dy, c.a[2], c.a[3], c.color); break;
        case OpFilledPolygons:
            onto.FilledPolygons(c.polygons, c.a[0] + dx, c.a[1] + dy, c.a[2], c.a[3], c.color);
            break;
        case OpPicture:
            if (c.sized)
                onto.PaintPicture(c.picture, c.a[0] + dx, c.a[1] + dy, c.a[2], c.a[3]);
            else
                onto.PaintPicture(c.picture, c.a[0] + dx, c.a[1] + dy);
            break;
        }
    }
}

void PreviewSurface::playAll(PrinterOutput onto) const
{
    for (int i = 0; i < m_pages.size(); ++i) {
        if (i > 0)
            onto.pages.NewPage();
        playPage(i, onto.surface);
    }
    // A job that filled its last sheet and kept the document open goes on on a new one.
    if (m_pagePending && !m_pages.isEmpty())
        onto.pages.NewPage();
}

QImage PreviewSurface::renderPage(int index, double dpi, bool marks) const
{
    // Written as a negation so that a NaN dpi is turned away as well.
    if (index < 0 || index >= m_pages.size() || !(dpi > 0))
        return {};
    const QSizeF paper = paperSize();
    // A4 at 96 dpi gives 794 x 1123 pixels. At least one pixel each way, since a painter cannot
    // begin on an empty image.
    const QSize px(std::max(1, int(std::lround(paper.width() * dpi / kMmPerInch))),
                   std::max(1, int(std::lround(paper.height() * dpi / kMmPerInch))));
    QImage img(px, QImage::Format_RGB32);
    img.setDotsPerMeterX(qRound(dpi / 0.0254));
    img.setDotsPerMeterY(qRound(dpi / 0.0254));
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const double k = dpi / kMmPerInch;

    // The marks are drawn first, so the page's own drawing lies over them.
    if (marks) {
        // Width 0 is a cosmetic pen: one pixel at any dpi.
        QPen pen(kMarkColor, 0, Qt::DashLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const QRectF area = printableArea().intersected(QRectF(QPointF(0, 0), paper));
        if (!area.isEmpty())
            p.drawRect(QRectF(area.x() * k, area.y() * k, area.width() * k, area.height() * k));
        const auto it = m_slots.constFind(index);
        // Pages drawn without markSlot have no entry and show only the printable area.
        if (it != m_slots.constEnd()) {
            const PageSlots &s = *it;
            p.setPen(QPen(kMarkColor, 0, Qt::DotLine));
            for (int r = 1; r <= s.sheet.LabelsY; ++r)
                for (int c = 1; c <= s.sheet.LabelsX; ++c) {
                    if (s.used.contains((r - 1) * s.sheet.LabelsX + c - 1))
                        continue;
                    // Paper mm: the job's origin plus the printer offsets.
                    const double x = (c - 1) * double(s.sheet.LabelWidth) + (c - 1) * double(s.sheet.DifX)
                                     + s.sheet.BLeft;
                    const double y = (r - 1) * double(s.sheet.LabelHeight) + (r - 1) * double(s.sheet.DifY)
                                     + s.sheet.BTop;
                    // Takes the offsets back out of the origin: when the area begins exactly at
                    // them, as 6 and 6, ox is 0 and sheet positions are paper positions.
                    const double ox = origin().x() - s.borderLeft, oy = origin().y() - s.borderTop;
                    p.drawRect(QRectF((x + ox) * k, (y + oy) * k, s.sheet.LabelWidth * k, s.sheet.LabelHeight * k));
                }
        }
    }

    // Given this surface's own origin, so playPage shifts nothing and only the line widths are
    // scaled to dpi.
    PainterSurface onto(&p, dpi, dpi, QSizeF(ScaleWidth(), ScaleHeight()));
    onto.setOrigin(origin().x(), origin().y());
    playPage(index, onto);
    // The painter has to let go of the image before it is handed out.
    p.end();
    return img;
}

namespace {
// Passes progress and cancel on and notes the slot of every label drawn.
class SlotObserver : public PrintJobObserver {
public:
    // Keeps references to preview, doc and in, so it must not outlive them; inner may be null.
    SlotObserver(PreviewSurface &preview, const LabelDocument &doc, const PrintJobInput &in, PrintJobObserver *inner)
        : m_preview(preview), m_doc(doc), m_in(in), m_inner(inner)
    {
    }
    void statusText(const QString &text) override
    {
        if (m_inner)
            m_inner->statusText(text);
    }
    // Only remembered for the next markSlot and not passed to the inner observer.
    void position(int column, int row) override
    {
        m_column = column;
        m_row = row;
    }
    void progressMaximum(int max) override
    {
        if (m_inner)
            m_inner->progressMaximum(max);
    }
    void progressStep() override
    {
        // The slot is not marked yet, because the job may still be cancelled before this label is
        // drawn.
        m_pending = true;
        if (m_inner)
            m_inner->progressStep();
    }
    bool cancelRequested() override
    {
        // Asked once per label, right before it is drawn.
        const bool cancel = m_inner && m_inner->cancelRequested();
        // Marked before the drawing, which is why markSlot asks for the page about to be used: a
        // label that starts a new page is counted there. A cancelled label leaves its slot unused.
        if (m_pending && !cancel)
            m_preview.markSlot(m_doc.sheet, m_in.borderLeft, m_in.borderTop, m_column, m_row);
        // Cleared even when cancelled, so asking again without a new progressStep marks nothing.
        m_pending = false;
        return cancel;
    }

private:
    PreviewSurface &m_preview;
    const LabelDocument &m_doc;
    const PrintJobInput &m_in;
    PrintJobObserver *m_inner;
    int m_column = 1, m_row = 1;
    bool m_pending = false;
};
} // namespace

PrintJobResult runPreviewJob(const LabelDocument &doc, PreviewSurface &preview, const PrintJobInput &in,
                             UserPrompts &prompts, PrintJobObserver *observer)
{
    // Lives just for this call, and is passed on even without an observer, since the slots are
    // noted either way.
    SlotObserver marker(preview, doc, in, observer);
    return runPrintJob(doc, preview, in, prompts, &marker);
}
