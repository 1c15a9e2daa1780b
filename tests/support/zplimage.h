// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Reads the graphics of a ZPL program back into pictures: ^GFA fields and
// ~DG downloads (what CUPS's rastertolabel sends), in ZPL's compressed hex.
// Also the ^PW / ^LL of each label. For tests only: no validation beyond what
// a test needs to fail clearly.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRegularExpression>
#include <QSize>

struct ZplGraphic {
    QImage image;      // black prints
    QSize declared;    // ^PW x ^LL of the label it stands in (-1 for a missing ^LL), or empty
};

namespace zpltest {

inline int repeatCount(char c)
{
    if (c >= 'G' && c <= 'Y')
        return c - 'G' + 1;
    if (c >= 'g' && c <= 'z')
        return (c - 'g' + 1) * 20;
    return 0;
}

// Hex rows of bytesPerRow bytes from the compressed form; stops after rows.
inline QByteArray expand(const QByteArray &data, int bytesPerRow, int rows)
{
    const qsizetype rowChars = qsizetype(bytesPerRow) * 2;
    QByteArray out, row, previous;
    int count = 0;
    const auto endRow = [&] {
        row = row.leftJustified(rowChars, '0', true);
        out += row;
        previous = row;
        row.clear();
    };
    for (char c : data) {
        if (out.size() >= rowChars * rows)
            break;
        if (const int n = repeatCount(c)) {
            count += n;
            continue;
        }
        if (c == ':') {
            if (!row.isEmpty())
                endRow();
            out += previous.isEmpty() ? QByteArray(rowChars, '0') : previous;
        } else if (c == ',' || c == '!') {
            row += QByteArray(rowChars - std::min(rowChars, row.size()), c == ',' ? '0' : 'F');
            endRow();
        } else if (std::isxdigit(static_cast<unsigned char>(c))) {
            row += QByteArray(std::max(1, count), c);
            if (row.size() >= rowChars)
                endRow();
        }
        count = 0;
    }
    if (!row.isEmpty())
        endRow();
    return out;
}

inline QImage toImage(const QByteArray &hexRows, int bytesPerRow, int rows)
{
    QImage img(bytesPerRow * 8, rows, QImage::Format_Grayscale8);
    img.fill(255);
    const QByteArray bits = QByteArray::fromHex(hexRows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < bytesPerRow * 8; ++x) {
            const qsizetype i = qsizetype(y) * bytesPerRow + x / 8;
            if (i < bits.size() && (static_cast<unsigned char>(bits[i]) & (0x80 >> (x % 8))))
                img.setPixel(x, y, qRgb(0, 0, 0));
        }
    return img;
}

} // namespace zpltest

// Every graphic of the program in order, each with the ^PW/^LL of the label
// (^XA … ^XZ) that shows it.
inline QList<ZplGraphic> readZplGraphics(const QByteArray &program)
{
    QList<ZplGraphic> out;
    // ^GFA,bytes,bytes,perRow,data and ~DGname,bytes,perRow,data.
    static const QRegularExpression gf(QStringLiteral("\\^GFA,(\\d+),\\d+,(\\d+),|~DG[^,]*,(\\d+),(\\d+),"));
    static const QRegularExpression pw(QStringLiteral("\\^PW(\\d+)")), ll(QStringLiteral("\\^LL(\\d+)"));
    const QString text = QString::fromLatin1(program);
    for (auto it = gf.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const bool field = m.hasCaptured(1);
        const int total = m.captured(field ? 1 : 3).toInt();
        const int perRow = m.captured(field ? 2 : 4).toInt();
        if (perRow <= 0)
            continue;
        const qsizetype start = m.capturedEnd(0);
        qsizetype end = start;
        while (end < text.size() && text[end] != u'^' && text[end] != u'~')
            ++end;
        const QByteArray data = program.mid(start, end - start);
        const int rows = total / perRow;
        ZplGraphic g;
        g.image = zpltest::toImage(zpltest::expand(data, perRow, rows), perRow, rows);
        // The label it belongs to: the ^XA … ^XZ that holds or follows it.
        const qsizetype xa = text.lastIndexOf(QStringLiteral("^XA"), m.capturedStart()) ;
        const qsizetype from = xa >= 0 && text.indexOf(QStringLiteral("^XZ"), xa) > m.capturedStart() ? xa
                                                                                                    : m.capturedStart();
        const qsizetype to = text.indexOf(QStringLiteral("^XZ"), end);
        const QString label = text.mid(from, to < 0 ? -1 : to - from);
        const auto w = pw.match(label), h = ll.match(label);
        // rastertolabel gives the width only: the graphic's rows are the length.
        if (w.hasMatch())
            g.declared = QSize(w.captured(1).toInt(), h.hasMatch() ? h.captured(1).toInt() : -1);
        out.append(g);
    }
    return out;
}
