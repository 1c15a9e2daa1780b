// SPDX-License-Identifier: GPL-2.0-or-later
#include "codepage1252.h"

#include <QHash>

// 0x80..0x9F; 0 marks the five unassigned bytes, which map to the same code point
// (as Windows itself decodes them).
static const char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// One byte becomes exactly one UTF-16 unit, so the result has the length of the input and its
// uninitialized buffer is filled completely.
QString fromCp1252(const QByteArray &bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        char16_t c = b;
        // Byte 0x80 becomes U+20AC, while 0x81 has a 0 in the table and stays U+0081.
        if (b >= 0x80 && b <= 0x9F && kHigh[b - 0x80])
            c = kHigh[b - 0x80];
        d[i] = QChar(c);
    }
    return out;
}

QByteArray toCp1252(const QString &text)
{
    // The inverse of the table, built on the first call. Unassigned bytes are entered under their
    // own code point, so every byte survives fromCp1252() followed by toCp1252().
    static const QHash<char16_t, char> high = [] {
        QHash<char16_t, char> h;
        for (int i = 0; i < 32; ++i)
            h.insert(kHigh[i] ? kHigh[i] : char16_t(0x80 + i), char(0x80 + i));
        return h;
    }();
    QByteArray out;
    out.reserve(text.size());
    // This walks UTF-16 units, so a character stored as a surrogate pair gives two question marks.
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
            out.append(char(c));
        else
            out.append(high.value(c, '?'));
    }
    return out;
}
