// SPDX-License-Identifier: GPL-2.0-or-later
// Feeds arbitrary bytes to the file backends of the data-access layer as a
// dBASE table (with a memo file), a FoxPro table, a Paradox table (also with
// its memo file), an Excel file, a text table, an Access file or an SQLite file; lists the tables, reads their field names and walks
// every record. Whatever the bytes, each step must end with a result or a
// description of the failure.
//
// Input: byte 0 chooses the kind, bytes 1-2 (little endian) say how many of the
// following bytes form the table file; the rest is the memo file (dBASE, FoxPro).
#include "dataaccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {
QTemporaryDir *tempDir = nullptr;

struct Kind {
    const char *connect;
    const char *table;  // file name of the table
    const char *memo;   // file name of the memo file, or nullptr
    bool file;          // the database is the file itself, not its folder
};

const Kind kKinds[] = {
    {"dBASE III;", "T.DBF", "T.DBT", false},
    {"FoxPro 2.6;", "T.DBF", "T.FPT", false},
    {"Paradox 4.x;", "T.DB", nullptr, false},
    {"Excel 5.0;", "T.XLS", nullptr, true},
    {"Text (CSV);", "T.CSV", nullptr, false},
    // Appended, so the seeds' first bytes keep their kinds.
    {";", "T.MDB", nullptr, true},                 // Access, read in the isolation child
    {"SQLite;", "T.SQLITE", nullptr, true},
    {"Paradox 4.x;", "T.DB", "T.MB", false},         // with its memo file
};

void writeFile(const QString &path, const char *data, qsizetype size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data, size) != size)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    tempDir = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const Kind &kind = kKinds[data[0] % (sizeof(kKinds) / sizeof(kKinds[0]))];
    const qsizetype rest = qsizetype(size) - 3;
    const qsizetype tableSize = qMin<qsizetype>(rest, data[1] | (data[2] << 8));
    const char *bytes = reinterpret_cast<const char *>(data) + 3;

    QDir dir(tempDir->path());
    for (const QString &old : dir.entryList(QDir::Files))
        dir.remove(old);
    const QString table = dir.filePath(QString::fromLatin1(kind.table));
    writeFile(table, bytes, tableSize);
    if (kind.memo)
        writeFile(dir.filePath(QString::fromLatin1(kind.memo)), bytes + tableSize, rest - tableSize);

    QString error;
    auto db = dao::OpenDatabase(kind.file ? table : dir.path(), QString::fromLatin1(kind.connect), &error);
    if (!db) {
        if (error.isEmpty())
            std::abort(); // a failure without a description
        return 0;
    }
    for (const dao::TableDef &t : db->TableDefs()) {
        QStringList names;
        error.clear();
        if (!db->Fields(t.Name, &names, &error) && error.isEmpty())
            std::abort();
        error.clear();
        auto rs = db->OpenRecordset(t.Name, &error);
        if (!rs) {
            if (error.isEmpty())
                std::abort();
            continue;
        }
        rs->MoveLast();
        const qint64 count = rs->RecordCount();
        qint64 walked = 0;
        // A few fields of each record and the last one: a sheet of two far-apart
        // cells is a table of thousands of fields, which printing reads a few of.
        const int fields = int(rs->fieldNames().size());
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext(), ++walked)
            for (int i = 0; i < fields; i = (i < 15 || i == fields - 1) ? i + 1 : fields - 1)
                (void)rs->value(i).toString();
        if (walked != count)
            std::abort(); // the count after MoveLast is the number of records
        rs->Close();
    }
    db->Close();
    return 0;
}
