// SPDX-License-Identifier: GPL-2.0-or-later
#include "zpldocument.h"

#include "units.h"

#include <QIODevice>
#include <QPainter>

#include <cmath>

namespace {

// ZPL's repeat counts: G..Y are 1..19, g..z are 20, 40 .. 400; they add up.
void appendRun(QByteArray &out, char c, int n)
{
    while (n > 0) {
        // One pair of letters counts to 419 at most: z is 400 and Y is 19. A longer run is split,
        // so 500 zeros become zY0 and, for the other 81, jG0. A run of one has no count.
        const int take = std::min(n, 419);
        if (take > 1) {
            if (take >= 20)
                out += char('g' + take / 20 - 1);
            if (take % 20)
                out += char('G' + take % 20 - 1);
        }
        out += c;
        n -= take;
    }
}

} // namespace

QByteArray zplCompressedHex(const QByteArray &bits, int bytesPerRow)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out, row, previous;
    // A width of 0 or less gives no rows, and bytes after the last whole row are left out.
    const int rows = bytesPerRow > 0 ? int(bits.size() / bytesPerRow) : 0;
    for (int y = 0; y < rows; ++y) {
        row.resize(qsizetype(bytesPerRow) * 2);
        for (int i = 0; i < bytesPerRow; ++i) {
            const auto b = static_cast<unsigned char>(bits[qsizetype(y) * bytesPerRow + i]);
            row[2 * i] = hex[b >> 4];
            row[2 * i + 1] = hex[b & 15];
        }
        // A colon repeats the row above, so previous can stay as it is.
        if (y > 0 && row == previous) {
            out += ':';
            continue;
        }
        previous = row;
        // A row ending in blanks (or all black) says so in one character.
        qsizetype end = row.size();
        while (end > 0 && row[end - 1] == '0')
            --end;
        // The comma fills the row with zeros, the exclamation mark with ones: 00FF becomes H0! and
        // FF00 becomes HF, with the comma as its end.
        char tail = ',';
        if (end == row.size()) {
            while (end > 0 && row[end - 1] == 'F')
                --end;
            tail = end == row.size() ? 0 : '!';
        }
        for (qsizetype i = 0; i < end;) {
            qsizetype j = i;
            while (j < end && row[j] == row[i])
                ++j;
            appendRun(out, row[i], int(j - i));
            i = j;
        }
        if (tail)
            out += tail;
    }
    return out;
}

QByteArray zplLabel(const QImage &label, int copies)
{
    const QImage bw = label.convertToFormat(QImage::Format_Grayscale8);
    const int w = bw.width(), h = bw.height();
    // Rows are padded to whole bytes: 812 dots take 102.
    const int bytesPerRow = (w + 7) / 8;
    QByteArray bits(qsizetype(bytesPerRow) * h, '\0');
    for (int y = 0; y < h; ++y) {
        const uchar *line = bw.constScanLine(y);
        char *dst = bits.data() + qsizetype(y) * bytesPerRow;
        // The leftmost dot is the highest bit: x = 10 sets 0x20 in byte 1.
        for (int x = 0; x < w; ++x)
            if (line[x] < 128)
                dst[x / 8] = char(dst[x / 8] | (0x80 >> (x % 8)));
    }
    // Both counts in ^GFA are of the unpacked bits, not of the compressed text that follows.
    QByteArray out = "^XA\n^PW" + QByteArray::number(w) + "\n^LL" + QByteArray::number(h) + "\n^LH0,0\n^FO0,0^GFA,"
        + QByteArray::number(bits.size()) + ',' + QByteArray::number(bits.size()) + ','
        + QByteArray::number(bytesPerRow) + ',' + zplCompressedHex(bits, bytesPerRow) + "^FS\n";
    if (copies > 1)
        out += "^PQ" + QByteArray::number(copies) + '\n';
    out += "^XZ\n";
    return out;
}

// The surface starts without a painter; drawingPainter makes one when something is first drawn.
ZplDocument::ZplDocument(QIODevice &out, int dpi, const QSizeF &labelMm, int copies)
    : PainterSurface(nullptr, dpi, dpi, labelMm), m_out(out), m_dpi(dpi), m_copies(std::max(1, copies))
{
    setLabelSize(labelMm);
}

void ZplDocument::setLabelSize(const QSizeF &labelMm)
{
    // After NewPage the old label still holds the painter until the next drawing or EndDoc, so a
    // new size is ignored until then.
    if (m_painter)
        return;
    // ^PW and ^LL take at most 32000 dots; a label of 1 m at 600 dpi has 23622.
    const auto dots = [this](double mm) {
        return std::isfinite(mm) ? std::clamp(int(std::lround(mm / kMmPerInch * m_dpi)), 1, 32000) : 1;
    };
    m_dots = QSize(dots(labelMm.width()), dots(labelMm.height()));
    // The area is computed back from whole dots, so that surface and image agree.
    setArea(QSizeF(m_dots.width() * kMmPerInch / m_dpi, m_dots.height() * kMmPerInch / m_dpi));
}

ZplDocument::~ZplDocument()
{
    if (m_painter)
        m_painter->end();
}

QPainter *ZplDocument::drawingPainter()
{
    if (m_painter && !m_pagePending)
        return m_painter.get();
    // The label ended by NewPage is written here, when the next one begins.
    if (m_painter)
        finishLabel();
    m_pagePending = false;
    m_page = QImage(m_dots, QImage::Format_RGB32);
    if (m_page.isNull()) {
        m_error = QStringLiteral("Für das Label ist nicht genug Speicher frei.");
        return nullptr;
    }
    m_page.fill(Qt::white);
    m_painter = std::make_unique<QPainter>(&m_page);
    // Pure black and white: no grey edges for the threshold to guess at.
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->setRenderHint(QPainter::TextAntialiasing, false);
    setPainter(m_painter.get());
    return m_painter.get();
}

void ZplDocument::finishLabel()
{
    // The painter must end before its image is read and released, and the surface must drop its
    // pointer to it.
    m_painter->end();
    m_painter.reset();
    setPainter(nullptr);
    const QByteArray program = zplLabel(m_page, m_copies);
    m_page = QImage();
    // After a first error no further label is written; a short write counts as one.
    if (m_error.isEmpty() && m_out.write(program) != program.size())
        m_error = QStringLiteral("Das ZPL-Programm konnte nicht geschrieben werden: %1").arg(m_out.errorString());
    ++m_labels;
}

void ZplDocument::NewPage()
{
    // Just a mark, so a NewPage right before EndDoc gives no blank label.
    if (m_painter)
        m_pagePending = true;
}

bool ZplDocument::EndDoc()
{
    CurrentX = CurrentY = 0;
    if (m_painter)
        finishLabel();
    m_pagePending = false;
    // m_error is not cleared between labels, so a failure at an early one still makes this false.
    return m_error.isEmpty();
}

void ZplDocument::KillDoc()
{
    CurrentX = CurrentY = 0;
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
        setPainter(nullptr);
    }
    m_pagePending = false;
    m_page = QImage();
}
