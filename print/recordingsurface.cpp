// SPDX-License-Identifier: GPL-2.0-or-later
#include "recordingsurface.h"

#include "labelpicture.h"

// Appends each drawing and page call to calls, together with the drawing attributes in force, and
// imitates the life of a printer document. The drawing overrides pass through record(), which
// opens the document at page 0 on the first real drawing. NewPage only marks a page as pending;
// the next drawing raises the page number. EndDoc and KillDoc close the document, after which a
// new drawing starts again at page 0.
RecordingSurface::Call &RecordingSurface::record(const QString &op, QList<double> args, OleColor color)
{
    // These four operations are logged but neither open a document nor begin a pending page.
    const bool drawing = op != QLatin1String("NewPage") && op != QLatin1String("EndDoc")
                         && op != QLatin1String("KillDoc") && op != QLatin1String("Tab");
    if (drawing) {
        if (!m_open) {
            m_open = true;
            m_page = 0;
        } else if (m_pagePending) {
            // Line, NewPage, NewPage, Line gives the pages 0, 0, 0, 1: a repeated NewPage leaves
            // no empty page.
            ++m_page;
        }
        m_pagePending = false;
    }
    Call c;
    // Fills just the DrawingAttributes base of the call, a copy that later attribute changes do
    // not touch.
    static_cast<DrawingAttributes &>(c) = attributes();
    c.op = op;
    c.args = std::move(args);
    c.color = color;
    c.page = m_page;
    calls.append(c);
    // The reference points into the list and may dangle after the next append, so use it at once,
    // as drawText does.
    return calls.last();
}

double RecordingSurface::drawText(const QString &s, double x, double y, bool lineEnd)
{
    Call &c = record(QStringLiteral("Print"), {x, y});
    c.text = s;
    c.lineEnd = lineEnd;
    return TextWidth(s);
}

void RecordingSurface::tabbed(int column) { record(QStringLiteral("Tab"), {double(column)}); }

void RecordingSurface::drawLine(double x1, double y1, double x2, double y2, OleColor color)
{
    record(QStringLiteral("Line"), {x1, y1, x2, y2}, color);
}

void RecordingSurface::drawBox(double x1, double y1, double x2, double y2, OleColor color)
{
    record(QStringLiteral("Box"), {x1, y1, x2, y2}, color);
}

void RecordingSurface::drawFilledBox(double x1, double y1, double x2, double y2, OleColor color)
{
    record(QStringLiteral("FilledBox"), {x1, y1, x2, y2}, color);
}

void RecordingSurface::drawFilledPolygons(const QList<QPolygonF> &polygons, double x, double y, double sx, double sy,
                                          OleColor color)
{
    for (const QPolygonF &poly : polygons) {
        QList<double> args;
        // Corners are scaled, then shifted: the point (3, 2) with x 10, y 20 and both scales 0.5
        // is logged as 11.5, 21.
        for (const QPointF &pt : poly)
            args << x + pt.x() * sx << y + pt.y() * sy;
        record(QStringLiteral("FilledPolygon"), args, color);
    }
}

void RecordingSurface::drawCircle(double cx, double cy, double r, OleColor color, double aspect)
{
    record(QStringLiteral("Circle"), {cx, cy, r, aspect}, color);
}

bool RecordingSurface::drawPicture(const LabelPicture &pic, double x, double y, std::optional<double> w,
                                   std::optional<double> h)
{
    QList<double> args{x, y};
    // The size is logged only when both values are given, so args holds either two or four
    // numbers.
    if (w && h)
        args << *w << *h;
    record(QStringLiteral("PaintPicture"), args);
    // A null picture is logged too, yet answers false whatever pictureResult says.
    return !pic.isNull() && pictureResult;
}

bool RecordingSurface::setOrientation(int orientation)
{
    // Refused while a document is open, and for values other than 1 and 2; the old orientation
    // then stays.
    if (m_open || (orientation != 1 && orientation != 2))
        return false;
    m_orientation = orientation;
    return true;
}

bool RecordingSurface::setPaper(const SheetPaper &p)
{
    if (m_open)
        return false;
    paper = p;
    return true;
}

void RecordingSurface::NewPage()
{
    record(QStringLiteral("NewPage"), {});
    // Without an open document, or with a page already pending, the call is in the log but
    // pagesEnded does not rise.
    if (m_open && !m_pagePending) {
        m_pagePending = true;
        ++pagesEnded;
    }
}

bool RecordingSurface::EndDoc()
{
    record(QStringLiteral("EndDoc"), {});
    m_error.clear();
    // runPrintJob may call EndDoc after KillDoc; that call is logged but not counted, as no
    // document is open.
    if (m_open)
        ++docsEnded;
    m_open = false;
    m_pagePending = false;
    // A simulated failure still closes the document and counts it; only the answer and lastError
    // differ.
    if (!endDocResult) {
        m_error = QStringLiteral("Der Druckauftrag konnte nicht übergeben werden.");
        return false;
    }
    return true;
}

void RecordingSurface::KillDoc()
{
    record(QStringLiteral("KillDoc"), {});
    if (m_open)
        ++docsKilled;
    m_open = false;
    m_pagePending = false;
}

QList<RecordingSurface::Call> RecordingSurface::callsOf(const QString &op) const
{
    QList<Call> out;
    for (const Call &c : calls)
        if (c.op == op)
            out.append(c);
    return out;
}

QString RecordingSurface::format(const Call &c)
{
    QStringList parts{c.op};
    // Six significant digits keep the lines short: 12.3456789 becomes 12.3457.
    for (double a : c.args)
        parts << QString::number(a, 'g', 6);
    // Text "Abc" at 10, 20 with lineEnd set reads: Print 10 20 "Abc" ;
    if (c.op == QLatin1String("Print"))
        parts << QLatin1Char('"') + c.text + QLatin1Char('"') + (c.lineEnd ? QStringLiteral(" ;") : QString());
    if (c.op == QLatin1String("Line") || c.op == QLatin1String("Box") || c.op == QLatin1String("Circle")
        || c.op == QLatin1String("FilledBox"))
        parts << QStringLiteral("c=%1 w=%2 s=%3 fs=%4 fc=%5")
                     .arg(c.color).arg(c.drawWidth).arg(c.drawStyle).arg(c.fillStyle).arg(c.fillColor);
    return parts.join(QLatin1Char(' '));
}

QStringList RecordingSurface::log() const
{
    QStringList out;
    for (const Call &c : calls)
        out << format(c);
    return out;
}
