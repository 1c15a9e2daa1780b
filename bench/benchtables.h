// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Large tables of the file kinds for the benchmarks: the same records (a number,
// a name, a town, a date) as dBASE III and Paradox (code page 850), CSV (UTF-8)
// and SQLite.
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QDate>
#include <QtEndian>

#include <cstring>
#include <vector>

extern "C" {
#include <paradox.h>
}

namespace bench {

// Writes the same n records, numbered from 0, in several file formats. name and town derive their
// text from the record number alone, so every format gets equal content; dBASE and Paradox pass it
// through cp850, while CSV and SQLite take it as Unicode. Each maker creates, fills and closes its
// own file. The literals must be UTF-8, as they are read with fromUtf8.
inline const char *kNames[] = {"Müller", "Schäfer", "Weiß", "Groß", "Öztürk", "Lübke", "Jäger", "Krüger"};
inline const char *kTowns[] = {"Köln", "München", "Düsseldorf", "Görlitz", "Fürth", "Lüneburg"};

// The number keeps names distinct although the list repeats after eight: 0 gives Müller0, 8 gives
// Müller8.
inline QString name(qint64 i) { return QString::fromUtf8(kNames[i % 8]) + QString::number(i); }
inline QString town(qint64 i) { return QString::fromUtf8(kTowns[i % 6]); }

// Maps the special letters the two lists use, one byte each. The rest goes through Latin-1, which
// agrees with code page 850 for ASCII only, so a new name with another accented letter needs its
// own case.
inline QByteArray cp850(const QString &s)
{
    QByteArray out;
    for (QChar c : s) {
        switch (c.unicode()) {
        case u'ä': out += char(0x84); break;
        case u'ö': out += char(0x94); break;
        case u'ü': out += char(0x81); break;
        case u'Ö': out += char(0x99); break;
        case u'ß': out += char(0xE1); break;
        default: out += c.toLatin1();
        }
    }
    return out;
}

inline void makeDbf(const QString &path, qint64 n)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    const int fields = 4, recLen = 1 + 8 + 24 + 16 + 10;
    QByteArray h(32, '\0');
    h[0] = 0x03;
    qToLittleEndian<quint32>(quint32(n), h.data() + 4);
    // Header length, where the first record starts: 32 bytes, four descriptors of 32 and the
    // closing carriage return, 32 + 128 + 1 = 161.
    qToLittleEndian<quint16>(quint16(32 + 32 * fields + 1), h.data() + 8);
    qToLittleEndian<quint16>(quint16(recLen), h.data() + 10);
    h[29] = 0x02;
    auto field = [&](const char *nm, char type, int len, int dec) {
        // The zero fill also ends the name, which must stay within ten characters because the type
        // sits at offset 11.
        QByteArray d(32, '\0');
        memcpy(d.data(), nm, strlen(nm));
        d[11] = type;
        d[16] = char(len);
        d[17] = char(dec);
        h += d;
    };
    field("NR", 'N', 8, 0);
    field("NAME", 'C', 24, 0);
    field("ORT", 'C', 16, 0);
    field("DATUM", 'D', 8, 0);
    h += '\r';
    f.write(h);
    for (qint64 i = 0; i < n; ++i) {
        // The leading blank marks the record as not deleted. Text is cut or padded to its width;
        // the number is only padded, so beyond 99999999 it would shift the columns after it.
        QByteArray r = " " + QByteArray::number(i).rightJustified(8, ' ') + cp850(name(i)).leftJustified(24, ' ', true)
            + cp850(town(i)).leftJustified(16, ' ', true) + "20260101";
        f.write(r.left(recLen).leftJustified(recLen, ' '));
    }
    f.write("\x1a");
}

inline void makeParadox(const QString &path, qint64 n)
{
    PX_boot();
    pxdoc_t *doc = PX_new();
    pxfield_t *f = static_cast<pxfield_t *>(doc->malloc(doc, 4 * sizeof(pxfield_t), "bench"));
    const char *names[] = {"Nr", "Name", "Ort", "Datum"};
    const char types[] = {pxfLong, pxfAlpha, pxfAlpha, pxfDate};
    const int lens[] = {4, 24, 16, 4};
    for (int i = 0; i < 4; ++i) {
        f[i].px_fname = static_cast<char *>(doc->malloc(doc, 16, "bench"));
        strcpy(f[i].px_fname, names[i]);
        f[i].px_ftype = types[i];
        f[i].px_flen = lens[i];
        f[i].px_fdc = 0;
    }
    PX_create_file(doc, f, 4, QFile::encodeName(path).constData(), pxfFileTypNonIndexDB);
    doc->px_head->px_doscodepage = 850;
    std::vector<char> rec(size_t(PX_get_recordsize(doc)));
    for (qint64 i = 0; i < n; ++i) {
        QByteArray nm = cp850(name(i)), tw = cp850(town(i));
        // The offsets add up the field lengths: 0, 4, 4 + 24 = 28 and 28 + 16 = 44, the record
        // ending at 48.
        PX_put_data_long(doc, rec.data(), 4, int(i));
        PX_put_data_alpha(doc, rec.data() + 4, 24, nm.data());
        PX_put_data_alpha(doc, rec.data() + 28, 16, tw.data());
        // Counts days with 1 January of year 1 as day 1: Julian day 2461042 less 1721425 gives
        // 739617.
        PX_put_data_long(doc, rec.data() + 44, 4, int(QDate(2026, 1, 1).toJulianDay() - 1721425));
        PX_put_record(doc, rec.data());
    }
    PX_close(doc);
    PX_delete(doc);
}

inline void makeCsv(const QString &path, qint64 n)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("Nr;Name;Ort;Datum\r\n");
    // The quoted names contain no quote mark themselves, so nothing needs escaping.
    for (qint64 i = 0; i < n; ++i)
        f.write((QString::number(i) + ";\"" + name(i) + "\";" + town(i) + ";01.01.2026\r\n").toUtf8());
}

inline void makeSqlite(const QString &path, qint64 n)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec("CREATE TABLE t (Nr INTEGER, Name TEXT, Ort TEXT, Datum TEXT)");
        // One transaction for all rows; otherwise SQLite would commit after each insert, which is
        // far slower.
        db.transaction();
        q.prepare("INSERT INTO t VALUES (?, ?, ?, '2026-01-01')");
        for (qint64 i = 0; i < n; ++i) {
            q.addBindValue(i);
            q.addBindValue(name(i));
            q.addBindValue(town(i));
            q.exec();
        }
        db.commit();
        db.close();
    }
    // Comes after the block because db and q must be gone first; Qt warns if a connection is
    // removed while still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
}

} // namespace bench
