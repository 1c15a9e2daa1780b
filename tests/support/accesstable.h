// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A long Access table for tests and benchmarks: we have no writer for Access
// files, so it is made from one of the test fixtures.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

#include <cstring>

namespace support {

// An Access (Jet 4) file with n records in its table "Table" (fields ID and
// Unicode), made from the test fixture: its data page's rows are copied into
// as many new pages as they need, and the table's usage map becomes a map
// page that names them. The offsets are those of that fixture; false when it
// is not what they expect.
inline bool makeAccessTable(const QString &path, qint64 n, const QString &fixture)
{
    QFile in(fixture);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray f = in.readAll();
    constexpr int pg = 4096, tdefPg = 53, dataPg = 55, mapAt = 225211, mapLen = 69;
    if (f.size() != 72 * pg || f.at(dataPg * pg) != 0x01 || qFromLittleEndian<quint32>(f.constData() + dataPg * pg + 4) != tdefPg
        || f.at(mapAt) != 0)
        return false;
    const char *page = f.constData() + dataPg * pg;
    QList<QByteArray> rows; // its short rows
    for (int i = 0, end = pg; i < qFromLittleEndian<quint16>(page + 12); ++i) {
        const int at = qFromLittleEndian<quint16>(page + 14 + 2 * i);
        if (end - at < 64)
            rows << QByteArray(page + at, end - at);
        end = at;
    }
    const int mapPage = int(f.size() / pg);
    QByteArray map(pg, '\0');
    map[0] = 0x05;
    map[1] = 0x01;
    QByteArray out = f + map;
    qint64 made = 0;
    for (int pno = mapPage + 1; made < n; ++pno) {
        if (4 + pno / 8 >= pg)
            return false; // more than one map page holds
        QByteArray p(pg, '\0');
        memcpy(p.data(), page, 12);
        int top = pg, k = 0;
        for (; made < n; ++k, ++made) {
            const QByteArray &r = rows.at(made % rows.size());
            if (top - r.size() < 14 + 2 * (k + 1))
                break;
            top -= int(r.size());
            memcpy(p.data() + top, r.constData(), size_t(r.size()));
            qToLittleEndian<quint16>(quint16(top), p.data() + 14 + 2 * k);
        }
        qToLittleEndian<quint16>(quint16(k), p.data() + 12);
        qToLittleEndian<quint16>(quint16(top - 14 - 2 * k), p.data() + 2);
        out += p;
        map[4 + pno / 8] = char(map[4 + pno / 8] | (1 << (pno % 8)));
    }
    memcpy(out.data() + qsizetype(mapPage) * pg, map.constData(), pg);
    QByteArray usage(mapLen, '\0');
    usage[0] = 1; // a map of map pages
    qToLittleEndian<quint32>(quint32(mapPage), usage.data() + 1);
    memcpy(out.data() + mapAt, usage.constData(), mapLen);
    QFile o(path);
    return o.open(QIODevice::WriteOnly) && o.write(out) == out.size();
}

} // namespace support
