// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Hand-built Windows metafiles for tests: records are written one by one with
// their parameters in file order, so every pixel they draw is known.

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QtEndian>

namespace wmf {

// Collects metafile records in one growing byte string and puts a header in front on request. The
// drawing helpers reorder their arguments into record layout and hand them to rec() or raw(),
// which append one record and return the builder so that calls chain. pen(), brush() and font()
// also select what they create, using m_objects as the running slot number. plain() and
// placeable() leave the builder unchanged, so the same records can be written out both ways.
enum : quint16 {
    SetBkMode = 0x0102, SetMapMode = 0x0103, SetPolyFillMode = 0x0106, SetTextAlign = 0x012E,
    SetTextColor = 0x0209, SetBkColor = 0x0201, SetWindowOrg = 0x020B, SetWindowExt = 0x020C,
    SetViewportExt = 0x020E, IntersectClipRect = 0x0416, SaveDC = 0x001E,
    SelectObject = 0x012D, DeleteObject = 0x01F0, CreatePen = 0x02FA, CreateBrush = 0x02FC,
    CreateFont = 0x02FB, Rectangle = 0x041B, Ellipse = 0x0418, Polygon = 0x0324, PolyPolygon = 0x0538,
    Polyline = 0x0325, Pie = 0x081A, TextOut = 0x0521, StretchDib = 0x0F43,
};

class Builder {
public:
    // The size field counts 16-bit words and includes its own three header words: two parameters
    // give 10 bytes and a size of 5.
    Builder &rec(quint16 function, const QList<int> &params)
    {
        QByteArray r(6 + 2 * params.size(), '\0');
        qToLittleEndian<quint32>(quint32(3 + params.size()), r.data());
        qToLittleEndian<quint16>(function, r.data() + 4);
        // Values are cut to their low 16 bits, so -1 is stored as 0xFFFF and reads back as -1 when
        // taken as signed.
        for (int i = 0; i < params.size(); ++i)
            qToLittleEndian<quint16>(quint16(params[i]), r.data() + 6 + 2 * i);
        m_body += r;
        return *this;
    }
    // A record as raw bytes after its size and function.
    Builder &raw(quint16 function, const QByteArray &params, quint32 words = 0)
    {
        QByteArray r(6, '\0');
        // A nonzero words value replaces the computed size, so a record can claim a length other
        // than its real one. Otherwise odd data is rounded up: 3 bytes count as 2 words, size 5,
        // which the padding byte below makes true.
        qToLittleEndian<quint32>(words ? words : quint32(3 + (params.size() + 1) / 2), r.data());
        qToLittleEndian<quint16>(function, r.data() + 4);
        r += params;
        if (params.size() % 2)
            r += '\0';
        m_body += r;
        return *this;
    }
    // Red is the low byte and green the high byte of the first word; blue fills the second. For
    // (255, 128, 0) this gives 0x80FF and 0.
    static QList<int> rgb(const QColor &c) { return {c.red() | (c.green() << 8), c.blue()}; }

    Builder &pen(int style, int width, const QColor &c)
    {
        // The parameters are style, width as x and y, then the two colour words. Playback puts a
        // new object into the lowest free slot, so the running count names the right one as long
        // as no object was deleted before.
        return rec(CreatePen, QList<int>{style, width, 0} + rgb(c)).rec(SelectObject, {m_objects++});
    }
    Builder &brush(int style, const QColor &c, int hatch = 0)
    {
        return rec(CreateBrush, QList<int>{style} + rgb(c) + QList<int>{hatch}).rec(SelectObject, {m_objects++});
    }
    // It takes an object slot like other pens, so objects made later are numbered one higher.
    Builder &nullPen() { return pen(5, 0, Qt::black); }
    // Rectangle and ellipse take bottom, right, top, left.
    Builder &rectangle(int l, int t, int r, int b) { return rec(Rectangle, {b, r, t, l}); }
    Builder &ellipse(int l, int t, int r, int b) { return rec(Ellipse, {b, r, t, l}); }
    // The point count comes first, then x and y in turn: three points make 7 parameters. Polyline
    // shares this layout and can be passed as the function.
    Builder &polygon(const QList<QPoint> &pts, quint16 function = Polygon)
    {
        QList<int> p{int(pts.size())};
        for (const QPoint &pt : pts)
            p << pt.x() << pt.y();
        return rec(function, p);
    }
    Builder &font(int height, const QByteArray &face, int weight = 400)
    {
        // Eighteen bytes of fixed fields, zero except height and weight, come before the
        // zero-terminated face name.
        QByteArray p(18, '\0');
        qToLittleEndian<qint16>(qint16(height), p.data());
        qToLittleEndian<quint16>(quint16(weight), p.data() + 8);
        p += face + QByteArray(1, '\0');
        return raw(CreateFont, p).rec(SelectObject, {m_objects++});
    }
    Builder &textOut(int x, int y, const QByteArray &s)
    {
        // The stored length is that of the text without padding. The pad must come before the
        // coordinates, which have to start on a word: "abc" gives 2 + 3 bytes, padded to 6, then y
        // and x. Left to raw(), it would land after them.
        QByteArray p(2, '\0');
        qToLittleEndian<quint16>(quint16(s.size()), p.data());
        p += s;
        if (p.size() % 2)
            p += '\0';
        QByteArray xy(4, '\0');
        qToLittleEndian<quint16>(quint16(y), xy.data());
        qToLittleEndian<quint16>(quint16(x), xy.data() + 2);
        return raw(TextOut, p + xy);
    }
    // StretchDIBits of a 24-bit bitmap given top row first, into (x, y, w, h).
    Builder &bitmap(int x, int y, int w, int h, const QList<QList<QColor>> &rows)
    {
        // The rows must not be empty, and none may be shorter than the first, which sets the
        // width.
        const int bw = int(rows.first().size()), bh = int(rows.size());
        // Bitmap rows are padded to a multiple of four bytes: 3 pixels take 9 bytes and are stored
        // in 12.
        const int stride = (bw * 3 + 3) & ~3;
        // Header fields not set below stay zero, which for the compression field means plain
        // pixels.
        QByteArray dib(40, '\0');
        qToLittleEndian<quint32>(40, dib.data());
        qToLittleEndian<qint32>(bw, dib.data() + 4);
        qToLittleEndian<qint32>(bh, dib.data() + 8);
        qToLittleEndian<quint16>(1, dib.data() + 12);
        qToLittleEndian<quint16>(24, dib.data() + 14);
        for (int r = bh - 1; r >= 0; --r) { // bottom row first
            QByteArray line(stride, '\0');
            for (int c = 0; c < bw; ++c) {
                line[3 * c] = char(rows[r][c].blue());
                line[3 * c + 1] = char(rows[r][c].green());
                line[3 * c + 2] = char(rows[r][c].red());
            }
            dib += line;
        }
        // SRCCOPY (2 words), colour usage, source h, w, y, x, destination h, w, y, x.
        const QList<int> ordered{0x0020, 0x00CC, 0, bh, bw, 0, 0, h, w, y, x};
        QByteArray p(2 * ordered.size(), '\0');
        for (int i = 0; i < ordered.size(); ++i)
            qToLittleEndian<quint16>(quint16(ordered[i]), p.data() + 2 * i);
        return raw(StretchDib, p + dib);
    }
    // The bytes go in as they stand; objects created by them are not counted in m_objects.
    Builder &append(const QByteArray &records)
    {
        m_body += records;
        return *this;
    }

    QByteArray plain(bool endRecord = true) const
    {
        // Without the end record the file stops after the last drawing record, and the size in the
        // header shrinks with it. The literal needs its explicit length because it contains zero
        // bytes.
        QByteArray body = m_body;
        if (endRecord)
            body += QByteArray("\x03\x00\x00\x00\x00\x00", 6);
        QByteArray h(18, '\0');
        qToLittleEndian<quint16>(1, h.data());
        qToLittleEndian<quint16>(9, h.data() + 2);
        qToLittleEndian<quint16>(0x0300, h.data() + 4);
        qToLittleEndian<quint32>(quint32((18 + body.size()) / 2), h.data() + 6);
        qToLittleEndian<quint16>(quint16(m_objects), h.data() + 10);
        qToLittleEndian<quint32>(64, h.data() + 12);
        return h + body;
    }
    QByteArray placeable(int left, int top, int right, int bottom, int inch, bool endRecord = true) const
    {
        QByteArray p(22, '\0');
        qToLittleEndian<quint32>(0x9AC6CDD7u, p.data());
        qToLittleEndian<qint16>(qint16(left), p.data() + 6);
        qToLittleEndian<qint16>(qint16(top), p.data() + 8);
        qToLittleEndian<qint16>(qint16(right), p.data() + 10);
        qToLittleEndian<qint16>(qint16(bottom), p.data() + 12);
        qToLittleEndian<quint16>(quint16(inch), p.data() + 14);
        // The checksum is the XOR of the ten words before it, so it has to be computed after the
        // other fields are set.
        quint16 sum = 0;
        for (int i = 0; i < 20; i += 2)
            sum ^= qFromLittleEndian<quint16>(p.constData() + i);
        qToLittleEndian<quint16>(sum, p.data() + 20);
        return p + plain(endRecord);
    }

private:
    QByteArray m_body;
    int m_objects = 0;
};

} // namespace wmf
