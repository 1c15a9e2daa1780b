// SPDX-License-Identifier: GPL-2.0-or-later
// Damaged database files of every kind: each backend reads what it can or
// says why not, and never crashes. Copies of real files get bytes changed and
// are cut short, from a fixed seed so a failure can be repeated.
#include "dao_internal.h"
#include "dataaccess.h"
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kDb = QStringLiteral(FIXTURES_DIR "/db");

// Gives an empty array when the file cannot be opened; mutations checks for that, so a missing
// fixture fails instead of testing nothing.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Each test puts a damaged file in a temporary folder and opens it through dao::OpenDatabase. Two
// outcomes pass: a refusal with an error text, or tables that can be read. mutations damages bytes
// at random, crashers takes fixed files, and dbaseHeaderPromisesMore builds its table by hand and
// also checks the records and the notice.
class TestDamaged : public QObject {
    Q_OBJECT
    QTemporaryDir m_store;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        SettingsStore::setFolder(m_store.path());
        dao::detail::setIsolationTimeLimit(5); // a damaged file may make a reader loop
    }

    void mutations_data()
    {
        QTest::addColumn<QString>("connect");
        QTest::addColumn<QStringList>("files"); // the first is damaged, the others come along unchanged
        // True where the connect string opens a folder of tables; OpenDatabase is then given the
        // folder instead of the file.
        QTest::addColumn<bool>("folder");

        QTest::newRow("Access 97") << ";" << QStringList{"access/testV1997.mdb"} << false;
        QTest::newRow("Access 2003") << ";" << QStringList{"access/testUnicodeCompV2003.mdb"} << false;
        QTest::newRow("dBASE III") << "dBASE III;" << QStringList{"dbase/dbase_03.dbf"} << true;
        QTest::newRow("dBASE memo table") << "dBASE III;" << QStringList{"dbase/dbase_83.dbf", "dbase/dbase_83.dbt"} << true;
        // The memo file stands first here, so it takes the damage while its table stays whole. The
        // dBASE memo row above does the reverse.
        QTest::newRow("dBASE IV memo file") << "dBASE IV;" << QStringList{"dbase/dbase4_cars.dbt", "dbase/dbase4_cars.dbf"} << true;
        QTest::newRow("FoxPro memo file") << "FoxPro 2.6;" << QStringList{"dbase/foxpro26_cars.fpt", "dbase/foxpro26_cars.dbf"} << true;
        QTest::newRow("Paradox 4") << "Paradox 4.x;" << QStringList{"paradox/AREACODE.DB"} << true;
        QTest::newRow("Paradox 3") << "Paradox 3.x;" << QStringList{"paradox/PCL.DB"} << true;
        QTest::newRow("Excel 97") << "Excel 5.0;" << QStringList{"excel/Formate.xls"} << false;
        QTest::newRow("Excel 95") << "Excel 5.0;" << QStringList{"excel/biff5-label-records.xls"} << false;
        QTest::newRow("Excel 4") << "Excel 4.0;" << QStringList{"excel/as3xls_BIFF4.xls"} << false;
        QTest::newRow("Excel 3") << "Excel 3.0;" << QStringList{"excel/as3xls_BIFF3.xls"} << false;
    }

    void mutations()
    {
        QFETCH(QString, connect);
        QFETCH(QStringList, files);
        QFETCH(bool, folder);
        const QByteArray original = readFile(kDb + "/" + files.first());
        QVERIFY(!original.isEmpty());
        // The seed depends on the length of the relative path: "access/testV1997.mdb" has 20
        // characters and gives 0x5EED + 20. Adding, dropping or reordering a bounded() call
        // changes the damage in the rounds after it, so a failing round would no longer be the
        // same.
        QRandomGenerator rng(0x5EED + quint32(files.first().size()));
        for (int round = 0; round < 40; ++round) {
            // A new folder per round, so no file from an earlier round is listed beside the
            // current one.
            QTemporaryDir dir;
            for (int i = 1; i < files.size(); ++i)
                QVERIFY(QFile::copy(kDb + "/" + files.at(i), dir.filePath(QFileInfo(files.at(i)).fileName())));
            // Starts again from the undamaged bytes; damage does not add up over the rounds.
            QByteArray bytes = original;
            // Damage where the structure lives: the first pages, then anywhere.
            const int flips = 1 + int(rng.bounded(12));
            for (int i = 0; i < flips; ++i) {
                // Even steps stay within the first 4096 bytes, odd steps may hit any byte. A round
                // with a single change therefore touches only the start of the file.
                const qsizetype span = (i % 2) ? bytes.size() : qMin<qsizetype>(bytes.size(), 4096);
                bytes[qsizetype(rng.bounded(quint32(span)))] = char(rng.bounded(256));
            }
            // Rounds 2, 5, 8 and so on up to 38 are also cut. The new length runs from 0 to one
            // less than the full size, so an empty file is possible.
            if (round % 3 == 2)
                bytes.truncate(qsizetype(rng.bounded(quint32(bytes.size()))));
            const QString path = dir.filePath(QFileInfo(files.first()).fileName());
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
            // Closed here so that the buffered bytes are on disk before the backend opens the
            // path.
            out.close();

            QString error;
            auto db = dao::OpenDatabase(folder ? dir.path() : path, connect, &error);
            if (!db) {
                // Refusing a damaged file is a pass, but only with a reason.
                QVERIFY(!error.isEmpty());
                continue;
            }
            for (const dao::TableDef &t : db->TableDefs()) {
                if (t.Attributes & dao::dbSystemObject)
                    continue;
                QStringList names;
                // Cleared so that a text found after a failing Fields comes from that call.
                error.clear();
                if (!db->Fields(t.Name, &names, &error))
                    QVERIFY(!error.isEmpty());
                auto rs = db->OpenRecordset(t.Name, &error);
                if (!rs) {
                    QVERIFY(!error.isEmpty());
                    continue;
                }
                qint64 n = 0;
                // Every cell is fetched and turned into text, because damage may show only when a
                // value is decoded. The count of rows walked must then agree with RecordCount.
                for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext(), ++n)
                    for (int c = 0; c < rs->fieldNames().size(); ++c)
                        (void)rs->value(c).toString();
                QCOMPARE(n, rs->RecordCount());
            }
            db->Close();
        }
    }

    // Files that once crashed a library inside the program (found by fuzzing).
    void crashers_data()
    {
        QTest::addColumn<QString>("connect");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("folder");
        QTest::newRow("workbook whose directory is shifted by one byte") << "Excel 5.0;" << "freexl_iconv.xls" << false;
        QTest::newRow("Paradox blocks chained in a circle") << "Paradox 4.x;" << "pxlib_loop.DB" << true;
        QTest::newRow("workbook whose FAT list runs in a circle") << "Excel 5.0;" << "ole_fat_loop.xls" << false;
        QTest::newRow("Paradox number field 30 bytes long") << "Paradox 4.x;" << "pxlib_numberlength.DB" << true;
        QTest::newRow("dBASE memo pointer of 16 digits") << "dBASE III;" << "memo_far_block.dbf" << true;
    }

    void crashers()
    {
        QFETCH(QString, connect);
        QFETCH(QString, file);
        QFETCH(bool, folder);
        const QString path = QStringLiteral(FIXTURES_DIR "/../db/damaged/") + file;
        QTemporaryDir dir; // a folder kind reads every table of its folder, with its memo file
        if (folder) {
            const QFileInfo table(path);
            // Takes along files with the same base name, so memo_far_block.dbf brings its memo
            // file if there is one. The other damaged tables stay behind and cannot affect the
            // result.
            for (const QFileInfo &f : table.dir().entryInfoList({table.completeBaseName() + ".*"}, QDir::Files))
                QVERIFY(QFile::copy(f.filePath(), dir.filePath(f.fileName())));
        }
        QString error;
        auto db = dao::OpenDatabase(folder ? dir.path() : path, connect, &error);
        if (!db) {
            QVERIFY(!error.isEmpty());
            return;
        }
        for (const dao::TableDef &t : db->TableDefs()) {
            error.clear();
            // Opening the recordset is enough here; the rows are not walked as they are in
            // mutations.
            if (!db->OpenRecordset(t.Name, &error))
                QVERIFY(!error.isEmpty());
        }
    }

    // A dBASE header that promises more than the file holds, or a record length
    // the fields contradict: the records there are read, and a notice says so.
    void dbaseHeaderPromisesMore_data()
    {
        QTest::addColumn<int>("statedRecords");
        QTest::addColumn<int>("recordLength");
        // Only the sign counts: three names are written in every case, and a negative value adds a
        // cut fourth record.
        QTest::addColumn<int>("writtenRecords");
        QTest::addColumn<QString>("notice"); // empty: none
        QTest::newRow("honest") << 3 << 11 << 3 << "";
        QTest::newRow("five promised, three there") << 5 << 11 << 3 << "verspricht in ihrem Kopf 5 Datensätze, die Datei enthält nur 3";
        QTest::newRow("cut in a record") << 5 << 11 << -3 << "enthält nur 3";
        // The field needs 1 + 10 = 11 bytes, so a stated 5 cannot be right; the three names must
        // still come out.
        QTest::newRow("record shorter than its fields") << 3 << 5 << 3 << "Satzlänge von 5 Bytes";
        QTest::newRow("record far longer than the file") << 3 << 200 << 3 << "Satzlänge von 200 Bytes";
    }
    void dbaseHeaderPromisesMore()
    {
        QFETCH(int, statedRecords);
        QFETCH(int, recordLength);
        QFETCH(int, writtenRecords);
        QFETCH(QString, notice);
        // One character field of 10 bytes: each record is a deletion mark and the name.
        QByteArray dbf(32, '\0');
        dbf[0] = 0x03;
        // The record count starts at byte 4, low byte first. The other bytes stay zero, so one
        // byte is enough for these small numbers; the same holds for the two lengths below.
        dbf[4] = char(statedRecords);
        // Header length: 32 bytes of header, 32 for the one field and 1 for the closing carriage
        // return.
        dbf[8] = 65;
        dbf[10] = char(recordLength);
        QByteArray field(32, '\0');
        // Replaces four bytes with four, so the descriptor keeps its 32 bytes. The type is at
        // offset 11 and the field length at 16.
        field.replace(0, 4, "NAME");
        field[11] = 'C';
        field[16] = 10;
        dbf += field + '\r';
        const QStringList names{"Anna", "Bernd", "Clara"};
        // The leading space marks a record that is not deleted.
        for (const QString &n : names)
            dbf += ' ' + n.toLatin1().leftJustified(10, ' ');
        // Four bytes of an 11-byte record: 33 + 4 = 37 bytes hold three whole records. The end
        // mark is left out here, as it would be in a file that was cut.
        if (writtenRecords < 0)
            dbf += " Dor"; // a record cut short
        dbf += '\x1a';
        QTemporaryDir dir;
        QFile f(dir.filePath("kunden.dbf"));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(dbf) == dbf.size());
        f.close();
        QString error;
        auto db = dao::OpenDatabase(dir.path(), "dBASE III;", &error);
        QVERIFY2(db, qPrintable(error));
        // The snapshot and the forward-only reader must agree on records, count and notice.
        for (const bool forwardOnly : {false, true}) {
            auto rs = forwardOnly ? db->OpenForwardOnly("kunden", &error) : db->OpenRecordset("kunden", &error);
            QVERIFY2(rs, qPrintable(error));
            // Checked before any move: the count is already the 3 records found, not the 5
            // promised.
            QCOMPARE(rs->RecordCount(), qint64(names.size()));
            QStringList got;
            for (; !rs->Eof(); rs->MoveNext())
                got.append(rs->value("NAME").toString());
            QCOMPARE(got, names);
            // A wrong header is reported as a notice. failure() must stay empty, since the records
            // that exist were read.
            QVERIFY(rs->failure().isEmpty());
            if (notice.isEmpty())
                QVERIFY2(rs->notice().isEmpty(), qPrintable(rs->notice()));
            else
                QVERIFY2(rs->notice().contains(notice) && rs->notice().contains("\"kunden.dbf\""), qPrintable(rs->notice()));
        }
    }
};

QTEST_GUILESS_MAIN(TestDamaged)
#include "tst_damaged.moc"
