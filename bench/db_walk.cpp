// SPDX-License-Identifier: GPL-2.0-or-later
// Opens and walks a large table of each database kind: records per second and
// the peak memory of the process that read it. Each kind runs in a process of
// its own so its peak is its own.
//   db_walk            all kinds, a table of 100000 records each (Excel: 16384)
//   db_walk KIND N     one kind (dbase, paradox, excel, sqlite, csv)
#include "benchtables.h"
#include "dataaccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>

namespace {

using namespace bench;

// Measures how fast each database kind is opened and read. With fewer than two arguments main
// starts this same program once per kind, one after another, and combines the exit codes; with a
// kind and a count it calls runOne, which writes a table to a temporary folder, walks it through
// dao and prints one line. Peak memory is the kernel's high-water mark, which does not fall when
// memory is freed, so each kind needs a fresh process.
long peakKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmHWM: 20480 kB" loses its label and outer blanks, and its first word gives
    // 20480.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// An Excel 4.0 worksheet: BOF, one LABEL or NUMBER record per cell, EOF.
void makeBiff4(const QString &path, qint64 n)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // Each record is its id and its data length, two bytes each in little-endian order, then the
    // data.
    auto rec = [&](quint16 id, const QByteArray &data) {
        QByteArray h(4, '\0');
        qToLittleEndian<quint16>(id, h.data());
        qToLittleEndian<quint16>(quint16(data.size()), h.data() + 2);
        f.write(h + data);
    };
    auto cellHead = [](int row, int col) {
        QByteArray d(6, '\0');
        qToLittleEndian<quint16>(quint16(row), d.data());
        qToLittleEndian<quint16>(quint16(col), d.data() + 2);
        return d;
    };
    // The length is counted in bytes; Latin-1 takes one per character, so Müller0 gives 7.
    auto label = [&](int row, int col, const QString &s) {
        QByteArray t = s.toLatin1(), d = cellHead(row, col), l(2, '\0');
        qToLittleEndian<quint16>(quint16(t.size()), l.data());
        rec(0x0204, d + l + t);
    };
    rec(0x0409, QByteArray("\x00\x00\x10\x00\x00\x00", 6));
    const QStringList head{"Nr", "Name", "Ort"};
    for (int c = 0; c < 3; ++c)
        label(0, c, head.at(c));
    for (qint64 i = 0; i < n; ++i) {
        // Row 0 holds the headings, so record i goes to row i + 1.
        QByteArray d = cellHead(int(i + 1), 0), v(8, '\0');
        const double x = double(i);
        memcpy(v.data(), &x, 8);
        rec(0x0203, d + v);
        label(int(i + 1), 1, name(i));
        label(int(i + 1), 2, town(i));
    }
    rec(0x000A, {});
}

// Returns 0 after a complete walk, 1 if opening or the final check fails and 2 for an unknown
// kind.
int runOne(const QString &kind, qint64 n)
{
    QTemporaryDir dir;
    QString connect, dbName, table;
    if (kind == QLatin1String("dbase")) {
        makeDbf(dir.filePath("T.DBF"), n);
        // For dBASE, Paradox and CSV the database is the folder and the table a file name without
        // its ending; for Excel and SQLite the database is the file itself.
        connect = "dBASE III;", dbName = dir.path(), table = "T";
    } else if (kind == QLatin1String("paradox")) {
        makeParadox(dir.filePath("T.DB"), n);
        connect = "Paradox 4.x;", dbName = dir.path(), table = "T";
    } else if (kind == QLatin1String("excel")) {
        makeBiff4(dir.filePath("T.XLS"), n);
        connect = "Excel 4.0;", dbName = dir.filePath("T.XLS"), table = "T$";
    } else if (kind == QLatin1String("sqlite")) {
        makeSqlite(dir.filePath("t.sqlite"), n);
        connect = "SQLite;", dbName = dir.filePath("t.sqlite"), table = "t";
    } else if (kind == QLatin1String("csv")) {
        makeCsv(dir.filePath("t.csv"), n);
        connect = "Text (CSV);", dbName = dir.path(), table = "t";
    } else {
        std::fprintf(stderr, "unbekannte Art %s\n", qPrintable(kind));
        return 2;
    }
    // Making the table has already raised the peak, so the later figure cannot be lower; a reader
    // that needs less leaves it unchanged.
    const long before = peakKiB();
    QElapsedTimer clock;
    clock.start();
    QString error;
    auto db = dao::OpenDatabase(dbName, connect, &error);
    // rs is null if either step fails, so one check covers both.
    auto rs = db ? db->OpenRecordset(table, &error) : nullptr;
    if (!rs) {
        std::printf("%-8s Fehler: %s\n", qPrintable(kind), qPrintable(error));
        return 1;
    }
    qint64 records = 0, chars = 0;
    const int width = int(rs->fieldNames().size());
    // Turning every field into text makes the timing include fetching the values, not just moving
    // between records.
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext(), ++records)
        for (int i = 0; i < width; ++i)
            chars += rs->value(i).toString().size();
    const double secs = clock.nsecsElapsed() / 1e9;
    std::printf("%-8s %8lld Datensätze  %10.0f Datensätze/s  Spitze %6ld MiB (vor dem Lesen %ld MiB)\n", qPrintable(kind),
                static_cast<long long>(records), records / secs, peakKiB() / 1024, before / 1024);
    // The walk must meet as many records as the recordset reports and yield some text, or the run
    // counts as failed.
    return records == rs->RecordCount() && chars > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3)
        return runOne(args.at(1), args.at(2).toLongLong());
    int rc = 0;
    for (const char *kind : {"dbase", "paradox", "excel", "sqlite", "csv"}) {
        const qint64 n = QByteArray(kind) == "excel" ? 16383 : 100000; // an Excel 4.0 sheet ends at row 16384
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(app.applicationFilePath(), {QString::fromLatin1(kind), QString::number(n)});
        // Waits without a time limit, so the kinds never run at once and disturb each other's
        // figures.
        p.waitForFinished(-1);
        // A nonzero code from one child stays in the result; 1 and 2 together give 3.
        rc |= p.exitCode();
    }
    std::printf("MS-Access: keine Messung (für Access-Dateien gibt es hier kein Schreibwerkzeug)\n");
    return rc;
}
