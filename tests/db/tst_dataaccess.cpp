// SPDX-License-Identifier: GPL-2.0-or-later
// The data-access backends against real database files.
#include "dao_internal.h"
#include "dataaccess.h"
#include "settings.h"
#include "support/accesstable.h"
#include "support/recordsets.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#ifdef HAVE_PXLIB
extern "C" {
#include <paradox.h>
}
#endif

using namespace dao;
using support::compareForwardOnly;
using support::valueText;

namespace {
const QString kDb = QStringLiteral(FIXTURES_DIR "/db");

// True only if the whole array was written. The file is closed when f goes out of scope, so
// callers can open the path at once.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// An unreadable file and an empty one both give an empty array.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// Opens fixtures and freshly written files through OpenDatabase and checks what Fields,
// OpenRecordset and OpenForwardOnly return. kinds_data describes one known value per kind of file
// and serves both the snapshot test and the forward-only test. failures_data holds the
// counterparts that must not open or read. The tests share m_tmp, so files made in initTestCase
// are seen by the later ones.
class TestDataAccess : public QObject {
    Q_OBJECT
    QTemporaryDir m_store, m_tmp;
    // Set by makeSqlite from initTestCase. QtTest runs that before the data functions, so their
    // rows can use the path.
    QString m_sqlite;

    QString tmp(const QString &name) const { return m_tmp.filePath(name); }
    // Kept out of the slots section, because QtTest would run a private slot as a test of its own.
    void makeSqlite();

private slots:
    void initTestCase();
    void kinds_data();
    void kinds();
    void failures_data();
    void failures();
    void identifiersAreQuoted();
    void columnsAsTheyAreNamed();
    void codepageFileOverridesLanguageByte();
    void largeTableIsOneSnapshot();
    void accessQueries();
    // Uses the same rows as kinds, so a kind added there is also read forward-only.
    void forwardOnlyMatchesSnapshot_data() { kinds_data(); }
    void forwardOnlyMatchesSnapshot();
    void csvForms_data();
    void csvForms();
    void longTableReadAndCut_data();
    void longTableReadAndCut();
    void paradoxCodepage();
};

void TestDataAccess::makeSqlite()
{
    m_sqlite = tmp(QStringLiteral("adressen.sqlite"));
    {
        // A named connection leaves Qt's default connection alone. The block ends the life of db
        // and q before the connection is removed below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(m_sqlite);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE kunden (Name TEXT, Straße TEXT, Ort TEXT, Nr INTEGER)"));
        // The Null in the second row is the value that the "SQLite Null" row expects.
        QVERIFY(q.exec(QString::fromUtf8("INSERT INTO kunden VALUES ('Müller', 'Hauptstraße 1', 'Köln', 1), "
                                         "('Özdemir', NULL, 'Gießen', 2)")));
        QVERIFY(q.exec("CREATE TABLE leer (A TEXT, B TEXT)"));
        QVERIFY(q.exec("CREATE TABLE big (n INTEGER)"));
        // Writes the numbers 1 to 40000, more than a signed 16-bit counter can hold;
        // largeTableIsOneSnapshot relies on n being equal to the position plus one.
        QVERIFY(q.exec("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 40000) "
                       "INSERT INTO big SELECT x FROM c"));
        // In SQL a doubled quote inside a quoted name stands for one, so the table is really
        // called x"; DROP TABLE kunden; -- and identifiersAreQuoted opens it by that name.
        QVERIFY(q.exec("CREATE TABLE \"x\"\"; DROP TABLE kunden; --\" (v TEXT)"));
        QVERIFY(q.exec("INSERT INTO \"x\"\"; DROP TABLE kunden; --\" VALUES ('quoted')"));
        db.close();
    }
    // Must come after the block: Qt warns about a connection still in use if a QSqlDatabase or
    // QSqlQuery for it is alive.
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
}

void TestDataAccess::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    SettingsStore::setFolder(m_store.path());
    makeSqlite();
    // A Windows-1252 CSV with ";" and a quoted field holding the separator and a line break.
    QVERIFY(writeFile(tmp("liste.csv"), QByteArray("Name;Ort;Bemerkung\r\n\"M\xfcller; Hans\";K\xf6ln;\"zwei\r\nZeilen\"\r\n"
                                                  "Wei\xdf;;\"\"\"zitiert\"\"\"\r\n")));
    // An empty file has no heading line. It is still listed as a table in kinds, while opening it
    // has to fail in failures.
    QVERIFY(writeFile(tmp("leer.csv"), QByteArray()));
}

void TestDataAccess::kinds_data()
{
    QTest::addColumn<QString>("connect");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("table");
    // Need not be complete; an empty list skips the check.
    QTest::addColumn<QStringList>("someTables"); // in the listed order
    QTest::addColumn<QStringList>("fields");     // the first fields, in order
    QTest::addColumn<qint64>("count");
    // Counted from 0. Rows with a count of 0 have -1 here, and the test returns before using it.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("field");
    // Compared with the text from valueText, in which a Null is written as "<Null>".
    QTest::addColumn<QString>("value");

    const QString a = kDb + "/access/", d = kDb + "/dbase", p = kDb + "/paradox", x = kDb + "/excel/";
    QTest::newRow("Access 97") << ";" << a + "testV1997.mdb" << "Table1" << QStringList{"Table1", "Table2", "Table3", "Table4"}
                               << QStringList{"A", "B", "C", "D", "E", "F", "G", "H", "I"} << qint64(2) << 1 << "B" << "hijklmnop";
    QTest::newRow("Access 97 Long") << ";" << a + "testV1997.mdb" << "Table1" << QStringList{"Table1"} << QStringList{"A"}
                                    << qint64(2) << 1 << "E" << "333333333";
    QTest::newRow("Access 2003 Unicode") << ";" << a + "testUnicodeCompV2003.mdb" << "Table" << QStringList{"Table"}
                                         << QStringList{"ID", "Unicode"} << qint64(8) << 1 << "Unicode" << QString::fromUtf8("ääkkösiä");
    // Table3 has fields but no records: the names must still be given although there is nothing to
    // read.
    QTest::newRow("Access 2000 empty") << ";" << a + "testV1997.mdb" << "Table3" << QStringList{"Table3"}
                                       << QStringList{"a", "b"} << qint64(0) << -1 << "" << "";
    QTest::newRow("dBASE III") << "dBASE III;" << d << "dbase_03" << QStringList{"dbase_03", "dbase_83"}
                               << QStringList{"Point_ID", "Type", "Shape"} << qint64(14) << 0 << "Date_Visit" << "2005-07-12";
    // The table is asked for in capitals but listed in small letters, so the name lookup must
    // ignore case.
    QTest::newRow("dBASE III memo") << "dBASE III;" << d << "DBASE_83" << QStringList{"dbase_83"}
                                    << QStringList{"ID", "CATCOUNT"} << qint64(67) << 0 << "NAME" << "Assorted Petits Fours";
    QTest::newRow("dBASE IV memo") << "dBASE IV;" << d << "dbase4_cars" << QStringList{"dbase4_cars"}
                                   << QStringList{"NAME", "YEAR", "SEDAN", "PROD_DATE", "CC", "DESCR"} << qint64(4) << 2 << "DESCR"
                                   << "DESCRIPTION OF VOLKSWAGEN JETTA, YEAR MODEL 1990";
    // A numeric field filled with blanks has to come out as Null, not as 0.
    QTest::newRow("dBASE IV blank numeric") << "dBASE IV;" << d << "dbase4_cars" << QStringList{} << QStringList{"NAME"}
                                            << qint64(4) << 3 << "CC" << "<Null>";
    QTest::newRow("FoxPro 2.6 memo") << "FoxPro 2.6;" << d << "foxpro26_cars" << QStringList{"foxpro26_cars"}
                                     << QStringList{"NAME", "YEAR"} << qint64(4) << 2 << "DESCR"
                                     << "DESCRIPTION OF VOLKSWAGEN JETTA, YEAR MODEL 1990";
    QTest::newRow("Visual FoxPro") << "FoxPro 2.5;" << d << "vfp_contacts" << QStringList{"vfp_contacts"}
                                   << QStringList{"CONTACT_ID", "FIRST_NAME", "LAST_NAME"} << qint64(5) << 1 << "CITY" << "Kirkland";
    QTest::newRow("Paradox 4") << "Paradox 4.x;" << p << "AREACODE" << QStringList{"AREACODE"}
                               << QStringList{"Area Code", "Country", "Full State", "State"} << qint64(135) << 0 << "Full State"
                               << "New Jersey";
    // Row 31 is the last of the 32 records, so this walks the table to its end.
    QTest::newRow("Paradox 3") << "Paradox 3.x;" << p << "symbols" << QStringList{"SYMBOLS"} << QStringList{"Parameter", "Command"}
                               << qint64(32) << 31 << "Command" << "8U";
    // The sheet's first row supplies the field names, which is why a surname and a date appear as
    // names here. Sheets are listed with a "$" at the end.
    QTest::newRow("Excel 97 German") << "Excel 5.0;" << x + "Formate.xls" << QString::fromUtf8("Blätt1$")
                                     << QStringList{QString::fromUtf8("Blätt1$"), QString::fromUtf8("ÖÄÜ$"), QString::fromUtf8("Blätt3$"), "Formate$"}
                                     << QStringList{"Huber", "1907-07-03"} << qint64(9) << 1 << "Huber" << QString::fromUtf8("Öcker");
    QTest::newRow("Excel 95") << "Excel 5.0;" << x + "as3xls_BIFF5.xls" << "Sheet1$" << QStringList{"Sheet1$", "Sheet2$", "Sheet3$"}
                              << QStringList{"1", "Hi"} << qint64(9) << 0 << "Hi" << "How";
    QTest::newRow("Excel 5 labels") << "Excel 5.0;" << x + "biff5-label-records.xls" << "worksheet1$" << QStringList{"worksheet1$"}
                                    << QStringList{"Table for Time Range: 21/01/2017", "F2"} << qint64(16) << 1 << "F2" << "Time";
    // The table takes its name from the file: as3xls_BIFF4.xls gives as3xls_BIFF4$. The Excel 3
    // row follows the same pattern.
    QTest::newRow("Excel 4") << "Excel 4.0;" << x + "as3xls_BIFF4.xls" << "as3xls_BIFF4$" << QStringList{"as3xls_BIFF4$"}
                             << QStringList{"1", "Hi", "10.22"} << qint64(9) << 0 << "10.22" << "2007-02-22";
    QTest::newRow("Excel 3") << "Excel 3.0;" << x + "as3xls_BIFF3.xls" << "as3xls_BIFF3$" << QStringList{"as3xls_BIFF3$"}
                             << QStringList{"1", "Hi"} << qint64(9) << 1 << "Hi" << "are";
    // The tables are expected in the order in which makeSqlite created them, not sorted by name.
    QTest::newRow("SQLite") << "SQLite;" << m_sqlite << "kunden" << QStringList{"kunden", "leer", "big"}
                            << QStringList{"Name", QString::fromUtf8("Straße"), "Ort", "Nr"} << qint64(2) << 1 << "Ort"
                            << QString::fromUtf8("Gießen");
    // Asks for "straße" where the column is "Straße", so the lookup of fields must ignore case
    // too.
    QTest::newRow("SQLite Null") << "SQLite;" << m_sqlite << "kunden" << QStringList{} << QStringList{"Name"} << qint64(2) << 1
                                 << QString::fromUtf8("straße") << "<Null>";
    QTest::newRow("SQLite empty") << "SQLite;" << m_sqlite << "leer" << QStringList{} << QStringList{"A", "B"} << qint64(0) << -1
                                  << "" << "";
    // "leer" is expected before "liste" although it was written later. The value checks that a
    // separator inside quotes does not split the field.
    QTest::newRow("CSV") << "Text (CSV);" << m_tmp.path() << "liste" << QStringList{"leer", "liste"}
                         << QStringList{"Name", "Ort", "Bemerkung"} << qint64(2) << 0 << "Name" << QString::fromUtf8("Müller; Hans");
}

void TestDataAccess::kinds()
{
    QFETCH(QString, connect);
    QFETCH(QString, name);
    QFETCH(QString, table);
    QFETCH(QStringList, someTables);
    QFETCH(QStringList, fields);
    QFETCH(qint64, count);
    QFETCH(int, row);
    QFETCH(QString, field);
    QFETCH(QString, value);

    QString error;
    auto db = OpenDatabase(name, connect, &error);
    QVERIFY2(db, qPrintable(error));
    QStringList listed;
    for (const TableDef &t : db->TableDefs())
        if (!(t.Attributes & dbSystemObject))
            listed.append(t.Name);
    // Each table must be found further on than the one before. indexOf gives -1 for a missing
    // table, which is never greater than at, so one comparison catches both a missing and a
    // misplaced name. For kunden, leer, big the indexes 0, 1, 2 rise and pass.
    qsizetype at = -1;
    for (const QString &t : someTables) {
        const qsizetype i = listed.indexOf(t);
        QVERIFY2(i > at, qPrintable(t + " in " + listed.join(",")));
        at = i;
    }
    QStringList names;
    // Fields and the recordset are asked separately and must name the same columns, since either
    // may be used without the other.
    QVERIFY2(db->Fields(table, &names, &error), qPrintable(error));
    // Only as many names as the row lists are compared; further columns are allowed.
    QCOMPARE(names.mid(0, fields.size()), fields);

    auto rs = db->OpenRecordset(table, &error);
    QVERIFY2(rs, qPrintable(error));
    QCOMPARE(rs->fieldNames().mid(0, fields.size()), fields);
    if (count == 0) {
        // On an empty table both ends are true at once, and there is no record to move to.
        QVERIFY(rs->Bof() && rs->Eof());
        return;
    }
    // Going to the end first means that the count is taken with the whole table visited. MoveFirst
    // then returns to record 0, from which the row number is stepped off.
    rs->MoveLast();
    QCOMPARE(rs->RecordCount(), count);
    rs->MoveFirst();
    for (int i = 0; i < row; ++i)
        rs->MoveNext();
    bool ok = false;
    QCOMPARE(valueText(rs->value(field, &ok)), value);
    // Tells a Null in a known field from an unknown field name, which also gives no value.
    QVERIFY(ok);
    rs->Close();
    db->Close();
}

void TestDataAccess::failures_data()
{
    QTest::addColumn<QString>("connect");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("opens"); // the database opens, the table does not

    // Damaged copies of real files: cut short and overwritten.
    const QDir t(m_tmp.path());
    t.mkpath("bad");
    const QString bad = m_tmp.filePath("bad");
    // Writes the first keep bytes of a real file under a new name in the "bad" folder.
    auto cut = [&](const QString &from, const QString &to, int keep) {
        writeFile(bad + "/" + to, readFile(from).left(keep));
    };
    cut(kDb + "/access/testV1997.mdb", "kurz.mdb", 3000);
    // Shorter than the 32 bytes of the fixed dBASE header.
    cut(kDb + "/dbase/dbase_03.dbf", "kurz.dbf", 20);
    cut(kDb + "/paradox/AREACODE.DB", "KURZ.DB", 3000);
    cut(kDb + "/excel/Formate.xls", "kurz.xls", 1500);
    // Too short even for the 4-byte head of a single BIFF record.
    cut(kDb + "/excel/as3xls_BIFF4.xls", "kurz4.xls", 3);
    cut(kDb + "/excel/as3xls_BIFF4.xls", "halb4.xls", 10500); // 7 of its 9 rows, no EOF record
    writeFile(bad + "/muell.mdb", QByteArray(4096, 'x'));
    writeFile(bad + "/muell.sqlite", QByteArray(4096, 'x'));
    QByteArray dbfHeader = readFile(kDb + "/dbase/dbase_03.dbf");
    // Bytes 8 and 9 hold the length low byte first, so FF 7F reads as 32767.
    dbfHeader[8] = char(0xFF); // header length beyond the file
    dbfHeader[9] = char(0x7F);
    writeFile(bad + "/kopf.dbf", dbfHeader);
    QByteArray pxHeader = readFile(kDb + "/paradox/SYMBOLS.DB");
    pxHeader[0x21] = char(0x40); // more fields than the header holds
    writeFile(bad + "/KOPF.DB", pxHeader);
    // A memo table without its memo file.
    writeFile(bad + "/ohnememo.dbf", readFile(kDb + "/dbase/dbase_83.dbf"));

    // A path that is not created, used for the missing files and folders.
    const QString none = m_tmp.filePath("fehlt");
    QTest::newRow("Access missing") << ";" << none + ".mdb" << "T" << false;
    QTest::newRow("Access cut") << ";" << bad + "/kurz.mdb" << "Table1" << false;
    QTest::newRow("Access garbage") << ";" << bad + "/muell.mdb" << "Table1" << false;
    // With opens set to true the file itself is sound, so the error must come from the table.
    QTest::newRow("Access no table") << ";" << kDb + "/access/testV1997.mdb" << "Table9" << true;
    QTest::newRow("dBASE missing folder") << "dBASE III;" << none << "T" << false;
    QTest::newRow("dBASE missing table") << "dBASE III;" << kDb + "/dbase" << "fehlt" << true;
    QTest::newRow("dBASE cut") << "dBASE IV;" << bad << "kurz" << true;
    QTest::newRow("dBASE header") << "dBASE III;" << bad << "kopf" << true;
    QTest::newRow("dBASE memo missing") << "dBASE III;" << bad << "ohnememo" << true;
    // A table name has to be a plain name; one with a path in it must not open.
    QTest::newRow("dBASE path in table") << "dBASE III;" << bad << "../db/dbase_03" << true;
    QTest::newRow("Paradox cut") << "Paradox 4.x;" << bad << "KURZ" << true;
    QTest::newRow("Paradox header") << "Paradox 3.x;" << bad << "KOPF" << true;
    QTest::newRow("Excel missing") << "Excel 5.0;" << none + ".xls" << "T$" << false;
    QTest::newRow("Excel cut") << "Excel 5.0;" << bad + "/kurz.xls" << "Formate$" << false;
    QTest::newRow("Excel 4 cut") << "Excel 4.0;" << bad + "/kurz4.xls" << "kurz4$" << false;
    // Seven readable rows must not be passed off as the whole sheet: the expected result is a
    // failure, not a shorter table.
    QTest::newRow("Excel 4 cut among its rows") << "Excel 4.0;" << bad + "/halb4.xls" << "halb4$" << false;
    QTest::newRow("Excel no sheet") << "Excel 5.0;" << kDb + "/excel/Formate.xls" << "Blatt9$" << true;
    QTest::newRow("SQLite missing") << "SQLite;" << none + ".sqlite" << "T" << false;
    QTest::newRow("SQLite garbage") << "SQLite;" << bad + "/muell.sqlite" << "T" << false;
    QTest::newRow("SQLite no table") << "SQLite;" << m_sqlite << "fehlt" << true;
    QTest::newRow("CSV no header") << "Text (CSV);" << m_tmp.path() << "leer" << true;
    // A connect string that belongs to no known kind is refused before any table comes into play,
    // even though the file exists.
    QTest::newRow("unknown kind") << "Lotus;" << m_sqlite << "T" << false;
}

void TestDataAccess::failures()
{
    QFETCH(QString, connect);
    QFETCH(QString, name);
    QFETCH(QString, table);
    QFETCH(bool, opens);

    QString error;
    auto db = OpenDatabase(name, connect, &error);
    if (!opens) {
        if (db) { // some kinds see the damage only when the table is read
            QStringList names;
            const bool fields = db->Fields(table, &names, &error);
            auto rs = db->OpenRecordset(table, &error);
            // Enough for a pass: the fields fail, the recordset fails, or it opens with no
            // records. What may not happen is that a damaged file delivers both fields and
            // records.
            QVERIFY(!fields || !rs || rs->RecordCount() == 0);
        } else {
            QVERIFY(!error.isEmpty());
        }
        // The rest applies only to databases that are expected to open.
        return;
    }
    QVERIFY2(db, qPrintable(error));
    QStringList names;
    // Cleared again so that the text checked below comes from OpenRecordset and not from an
    // earlier call.
    error.clear();
    auto rs = db->OpenRecordset(table, &error);
    QVERIFY(!rs);
    QVERIFY(!error.isEmpty());
    // Linking fails the same way, so the user hears of it before printing.
    error.clear();
    QVERIFY(!db->Fields(table, &names, &error));
    QVERIFY(!error.isEmpty());
}

void TestDataAccess::identifiersAreQuoted()
{
    QString error;
    auto db = OpenDatabase(m_sqlite, "SQLite;", &error);
    QVERIFY(db);
    // The name is an identifier, never SQL: it reads its own table and drops nothing.
    auto rs = db->OpenRecordset("x\"; DROP TABLE kunden; --", &error);
    QVERIFY2(rs, qPrintable(error));
    QCOMPARE(rs->value("v").toString(), QStringLiteral("quoted"));
    // Names with SQL added after a real table name must fail. If the text reached the statement
    // unquoted, "kunden WHERE 0" would open as an empty result.
    QVERIFY(!db->OpenRecordset("kunden; DROP TABLE leer", &error));
    QVERIFY(!db->OpenRecordset("kunden WHERE 0", &error));
    // Opened last on purpose: both tables must still be there after the names above have been
    // tried.
    QVERIFY(db->OpenRecordset("kunden", &error));
    QVERIFY(db->OpenRecordset("leer", &error));
}

// Qt's SQLite driver reads Na"me as Name: each column must still give its own values.
void TestDataAccess::columnsAsTheyAreNamed()
{
    const QString file = tmp(QStringLiteral("namen.sqlite"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("names"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // The raw string keeps the SQL readable. Doubled quotes again stand for one, so the
        // columns are Na"me and Nr". The last column is computed by SQLite: 21 * 2 = 42.
        QVERIFY(q.exec(R"(CREATE TABLE t ("Na""me" TEXT, Name TEXT, "[Ort]" TEXT, "Straße Nr" TEXT,
                          "Nr""" INTEGER, doppelt INTEGER GENERATED ALWAYS AS ("Nr""" * 2)))"));
        QVERIFY(q.exec(R"(INSERT INTO t VALUES ('zitiert', 'schlicht', 'Köln', 'Weg 1', 21))"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("names"));

    QString error;
    auto db = OpenDatabase(file, "SQLite;", &error);
    QVERIFY2(db, qPrintable(error));
    // The generated column "doppelt" has to be listed like a stored one.
    const QStringList names{"Na\"me", "Name", "[Ort]", "Straße Nr", "Nr\"", "doppelt"};
    QStringList got;
    QVERIFY2(db->Fields("t", &got, &error), qPrintable(error));
    QCOMPARE(got, names);
    // "NAME" finds the column Name, because ignoring case leaves just one match; Na"me differs
    // from it by more than case.
    const QList<QPair<QString, QVariant>> expected{{"Na\"me", "zitiert"}, {"Name", "schlicht"}, {"NAME", "schlicht"},
                                                   {"[Ort]", "Köln"}, {"Straße Nr", "Weg 1"}, {"Nr\"", 21},
                                                   {"doppelt", 42}};
    // The two ways of reading must resolve names alike, so the same checks run on both.
    for (const bool forwardOnly : {false, true}) {
        auto rs = forwardOnly ? db->OpenForwardOnly("t", &error) : db->OpenRecordset("t", &error);
        QVERIFY2(rs, qPrintable(error));
        QCOMPARE(rs->fieldNames(), names);
        for (const auto &[field, value] : expected) {
            bool ok = false;
            QCOMPARE(rs->value(field, &ok).toString(), value.toString());
            QVERIFY(ok);
        }
        // No column is spelt so: an error, not the values of Name or Ort.
        for (const char *none : {"Na'me", "Ort", "Nr"}) {
            // Starts as true, so the check below proves that value() itself reported the unknown
            // column.
            bool ok = true;
            QVERIFY(!rs->value(none, &ok).isValid());
            QVERIFY(!ok);
        }
    }
    db->Close();

    // Where only the case tells two columns apart, it must be the exact spelling.
    Recordset rs({"Name", "NAME"}, {{1, 2}});
    QCOMPARE(rs.column("NAME"), 1);
    QCOMPARE(rs.column("Name"), 0);
    // "name" fits both columns when case is ignored and neither exactly, so the result is -1
    // instead of a choice between them.
    QCOMPARE(rs.column("name"), -1);
}

void TestDataAccess::codepageFileOverridesLanguageByte()
{
    // The table says Windows-1252 but holds DOS German text; a .cpg file says so.
    QDir(m_tmp.path()).mkpath("cp");
    const QString folder = m_tmp.filePath("cp");
    QByteArray table = readFile(kDb + "/dbase/cp850_umlauts.dbf");
    // Byte 32 begins the first field descriptor, so 33 is the second letter of its name. 0x8E is Ä
    // in code page 850 but Ž in Windows-1252.
    table[33] = char(0x8E); // the field "TEXT" renamed "TÄXT" in code page 850
    QVERIFY(writeFile(folder + "/umlaut.dbf", table));
    QString error;
    auto db = OpenDatabase(folder, "dBASE IV;", &error);
    auto rs = db->OpenRecordset("umlaut", &error);
    QVERIFY(rs);
    // The text begins with the bytes 8E 94, which are Äö in code page 850 and Ž” in Windows-1252.
    // Without a .cpg file the table's own statement counts.
    QVERIFY(rs->value(0).toString().startsWith(QString::fromUtf8("Ž”"))); // as the byte says
    QVERIFY(writeFile(folder + "/umlaut.cpg", "850\n"));
    // Opened again from the same database object, so a .cpg file that appears later must be
    // noticed without reopening the folder.
    rs = db->OpenRecordset("umlaut", &error);
    const QString field = QString::fromUtf8("TÄXT");
    // Finding the value by "TÄXT" shows that the code page is applied to the field names as well
    // as to the contents.
    QCOMPARE(rs->value(field).toString(), QString::fromUtf8("Äöü!§$%&/"));
    QStringList names;
    QVERIFY(db->Fields("umlaut", &names, &error));
    QCOMPARE(names, QStringList{field});
}

void TestDataAccess::largeTableIsOneSnapshot()
{
    QString error;
    auto db = OpenDatabase(m_sqlite, "SQLite;", &error);
    auto rs = db->OpenRecordset("big", &error);
    QVERIFY(rs);
    // Jumps straight to the end, which checks the count and the last value before any stepping.
    rs->MoveLast();
    QCOMPARE(rs->RecordCount(), qint64(40000));
    QCOMPARE(rs->value("n").toLongLong(), 40000);
    rs->MoveNext();
    QVERIFY(rs->Eof());
    rs->MoveFirst();
    // 32768 steps from the first record lead to position 32768 counted from 0, where n is 32769.
    for (int i = 0; i < 32768; ++i)
        rs->MoveNext();
    QCOMPARE(rs->value("N").toLongLong(), 32769); // past 16 bits, field name in any case
}

void TestDataAccess::accessQueries()
{
    QString error;
    auto db = OpenDatabase(kDb + "/access/queryTestV2000.mdb", ";", &error);
    QVERIFY(db);
    QStringList queries;
    for (const QueryDef &q : db->QueryDefs())
        queries.append(q.Name);
    // Only the first three names and their order are checked; the file may hold more queries.
    QCOMPARE(queries.mid(0, 3), (QStringList{"SelectQuery", "UpdateQuery", "AppendQuery"}));
    // Joins, updates and the like are beyond our engine: a clear failure, no guess.
    QStringList names;
    QVERIFY(!db->Fields("SelectQuery", &names, &error));
    // The message has to name the query, as tst_accessquery also requires of the planner.
    QVERIFY(error.contains("SelectQuery"));
    QVERIFY(!db->OpenRecordset("UpdateQuery", &error));
    // An unknown name must fail too, not give an empty recordset.
    QVERIFY(!db->OpenRecordset("NoSuchQuery", &error));
}

void TestDataAccess::forwardOnlyMatchesSnapshot()
{
    QFETCH(QString, connect);
    QFETCH(QString, name);
    QFETCH(QString, table);
    QString error;
    auto db = OpenDatabase(name, connect, &error);
    QVERIFY2(db, qPrintable(error));
    // Reads the table both ways and compares them; the expected values themselves are checked in
    // kinds.
    compareForwardOnly(*db, table);
    db->Close();
}

void TestDataAccess::csvForms_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("lastRow");

    // The byte order mark must not become part of the first field name, which would then no longer
    // equal "Name".
    QTest::newRow("utf8 comma bom") << QByteArray("\xEF\xBB\xBFName,Ort\nJörg,Düren\n") << QStringList{"Name", "Ort"}
                                    << QStringList{QString::fromUtf8("Jörg"), QString::fromUtf8("Düren")};
    // Inside quotes the separator is plain text and a doubled quote stands for one.
    QTest::newRow("1252 semicolon, quotes") << QByteArray("A;B\r\n\"x;y\";\"sagt \"\"hallo\"\"\"\r\n")
                                            << QStringList{"A", "B"} << QStringList{"x;y", "sagt \"hallo\""};
    // The last line has one value for three columns. The two that are absent become Null, so the
    // row still has a value for each field.
    QTest::newRow("short row, empty field") << QByteArray("A,B,C\n1,,\n2\n") << QStringList{"A", "B", "C"}
                                            << QStringList{"2", "<Null>", "<Null>"};
    // A lone E4 is not valid UTF-8, so the text must be taken as Windows-1252, where it is ä. The
    // last record also counts without a line end.
    QTest::newRow("no final newline") << QByteArray("A\n\xe4") << QStringList{"A"} << QStringList{QString::fromUtf8("ä")};
}

void TestDataAccess::csvForms()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, lastRow);
    QTemporaryDir dir;
    // The file is t.CSV and the table is opened as "T": neither the ending nor the name may depend
    // on case.
    QVERIFY(writeFile(dir.filePath("t.CSV"), content));
    QString error;
    auto db = OpenDatabase(dir.path(), "Text (CSV);", &error);
    auto rs = db->OpenRecordset("T", &error);
    QVERIFY2(rs, qPrintable(error));
    QCOMPARE(rs->fieldNames(), fields);
    rs->MoveLast();
    QStringList got;
    for (int i = 0; i < fields.size(); ++i)
        got.append(valueText(rs->value(i)));
    QCOMPARE(got, lastRow);
    QStringList names;
    QVERIFY2(db->Fields("T", &names, &error), qPrintable(error));
    QCOMPARE(names, fields);
    // The forward-only reader must treat quotes, encodings and short rows in the same way.
    compareForwardOnly(*db, "T");
}

// A table of 20000 records of the kind in folder; the file's path.
static QString writeLongTable(const QString &kind, const QString &folder)
{
    // longTableReadAndCut has this number written out in its checks, so both must change together.
    const int n = 20000;
    if (kind == u"CSV") {
        QByteArray content("Nr;Name\n");
        for (int i = 1; i <= n; ++i)
            content += QByteArray::number(i) + ";Name " + QByteArray::number(i) + "\n";
        writeFile(folder + "/t.csv", content);
        return folder + "/t.csv";
    }
    if (kind == u"Access") {
        // The table is made from a real Access file, and longTableReadAndCut later opens it under
        // the name "Table".
        support::makeAccessTable(folder + "/t.mdb", n, kDb + "/access/testUnicodeCompV2003.mdb");
        return folder + "/t.mdb";
    }
    if (kind == u"dBASE") {
        // The real table's records over and over, the header's count to match.
        const QByteArray real = readFile(kDb + "/dbase/dbase_03.dbf");
        // Header and record length are stored as two bytes each, low byte first, at offsets 8 and
        // 10.
        const int headerLength = qFromLittleEndian<quint16>(real.constData() + 8);
        const int recordLength = qFromLittleEndian<quint16>(real.constData() + 10);
        // Takes exactly the 14 records of the real table and leaves out whatever follows them,
        // such as an end mark.
        const QByteArray records = real.mid(headerLength, 14 * recordLength);
        QByteArray out = real.left(headerLength);
        // 20000 / 14 + 1 is 1429 copies, or 20006 records. That is slightly too many, and the
        // truncate below cuts the data to exactly 20000.
        for (int i = 0; i < n / 14 + 1; ++i)
            out += records;
        out.truncate(headerLength + n * recordLength);
        // Without the new count the header would still state 14 records.
        qToLittleEndian<quint32>(quint32(n), out.data() + 4);
        writeFile(folder + "/t.dbf", out + '\x1a');
        return folder + "/t.dbf";
    }
#ifdef HAVE_PXLIB
    PX_boot();
    pxdoc_t *doc = PX_new();
    // The field list comes from the document's own allocator, because pxlib keeps it in the
    // document and frees it along with that.
    auto *f = static_cast<pxfield_t *>(doc->malloc(doc, sizeof(pxfield_t), "test"));
    // One long field of 4 bytes, so a record is 4 bytes long, the size of rec below. The 8 bytes
    // for the name hold at most 7 letters and the closing zero.
    f[0] = pxfield_t{static_cast<char *>(doc->malloc(doc, 8, "test")), char(pxfLong), 4, 0};
    strcpy(f[0].px_fname, "Nr");
    PX_create_file(doc, f, 1, QFile::encodeName(folder + "/T.DB").constData(), pxfFileTypNonIndexDB);
    char rec[4];
    for (int i = 1; i <= n; ++i) {
        PX_put_data_long(doc, rec, 4, i);
        PX_put_record(doc, rec);
    }
    // The file has to be closed before the caller opens or shortens it.
    PX_close(doc);
    PX_delete(doc);
#endif
    return folder + "/T.DB";
}

void TestDataAccess::longTableReadAndCut_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("connect");
    QTest::newRow("CSV") << "CSV" << "Text (CSV);";
    QTest::newRow("dBASE") << "dBASE" << "dBASE III;";
#ifdef HAVE_LIBMDB
    // Rows exist only for the libraries built in, so a build without one skips that kind instead
    // of failing.
    QTest::newRow("Access") << "Access" << ";";
#endif
#ifdef HAVE_PXLIB
    QTest::newRow("Paradox") << "Paradox" << "Paradox 4.x;";
#endif
}

void TestDataAccess::longTableReadAndCut()
{
    QFETCH(QString, kind);
    QFETCH(QString, connect);
    QTemporaryDir dir;
    const QString file = writeLongTable(kind, dir.path());
    // Decides both what is opened, the file or its folder, and which table name is used below.
    const bool fileKind = kind == u"Access"; // the others are folders of tables
    QString error;
    auto db = OpenDatabase(fileKind ? file : dir.path(), connect, &error);
    QVERIFY2(db, qPrintable(error));
    const QString table = fileKind ? QStringLiteral("Table") : QStringLiteral("t");
    // Across read blocks and batches as the snapshot; then cut while it is read.
    compareForwardOnly(*db, table);
    auto rs = db->OpenForwardOnly(table, &error);
    QVERIFY2(rs, qPrintable(error));
    // The full count must be known before the first move; the failure text further down is
    // measured against it.
    QCOMPARE(rs->RecordCount(), qint64(20000));
    // The file loses its second half while rs is open on it. The records that follow can no longer
    // be read, whatever count was announced.
    QVERIFY(QFile::resize(file, QFileInfo(file).size() / 2));
    qint64 read = 0;
    for (; !rs->Eof(); rs->MoveNext())
        ++read;
    // Both bounds matter: some records must arrive before the cut is noticed, and the loop must
    // end early instead of making up the rest.
    QVERIFY(read > 0 && read < 20000);
    // The text has to state the number of records really delivered, so it is built from the count
    // of the loop. Reaching Eof alone does not show that a table was complete.
    QVERIFY2(rs->failure().contains(QString::fromUtf8("nur noch %1 von 20000").arg(read)), qPrintable(rs->failure()));
}

void TestDataAccess::paradoxCodepage()
{
#ifdef HAVE_PXLIB
    // A table written by pxlib in the DOS code page 850, as Paradox for DOS kept
    // German text; its second record is all Null (fields of zero bytes).
    QDir(m_tmp.path()).mkpath("px");
    const QString folder = m_tmp.filePath("px");
    PX_boot();
    pxdoc_t *doc = PX_new();
    // The lengths give the offsets used below: Name at 0, Nr at 20, Kunde at 22, Seit at 26, in
    // all 30 bytes.
    const struct { const char *name; int type, len; } defs[] = {
        {"Name", pxfAlpha, 20}, {"Nr", pxfShort, 2}, {"Kunde", pxfLong, 4}, {"Seit", pxfDate, 4}};
    auto *f = static_cast<pxfield_t *>(doc->malloc(doc, 4 * sizeof(pxfield_t), "test"));
    for (int i = 0; i < 4; ++i) {
        // 8 bytes are enough for the longest name here, "Kunde", with its closing zero.
        f[i] = pxfield_t{static_cast<char *>(doc->malloc(doc, 8, "test")), char(defs[i].type), defs[i].len, 0};
        strcpy(f[i].px_fname, defs[i].name);
    }
    QVERIFY(PX_create_file(doc, f, 4, QFile::encodeName(folder + "/KUNDEN.DB").constData(), pxfFileTypNonIndexDB) == 0);
    // Tells readers how to decode the text: in code page 850 the byte 81 is ü and E1 is ß.
    doc->px_head->px_doscodepage = 850;
    std::vector<char> rec(size_t(PX_get_recordsize(doc)));
    // The literal is split because a hex escape takes in every hex digit after it: "\xe1e" would
    // be read as one number.
    char name[] = "M\x81ller Stra\xe1" "e"; // "Müller Straße" in code page 850
    PX_put_data_alpha(doc, rec.data(), 20, name);
    PX_put_data_short(doc, rec.data() + 20, 2, 7);
    PX_put_data_long(doc, rec.data() + 22, 4, 4711);
    // Paradox counts days with 1 January of year 1 as day 1, which is Julian day 1721426. For 1
    // March 2024 this gives 2460371 - 1721425 = 738946.
    PX_put_data_long(doc, rec.data() + 26, 4, int(QDate(2024, 3, 1).toJulianDay() - 1721425));
    PX_put_record(doc, rec.data());
    // Paradox stores numbers with the sign bit turned over, so a real 0 is not made of zero bytes
    // and cannot be confused with Null.
    std::fill(rec.begin(), rec.end(), 0);
    PX_put_record(doc, rec.data());
    PX_close(doc);
    // Also releases the field list allocated through doc, so there is no separate free for it.
    PX_delete(doc);

    QString error;
    auto db = OpenDatabase(folder, "Paradox 4.x;", &error);
    QVERIFY2(db, qPrintable(error));
    // The file is KUNDEN.DB; the lookup must ignore case here too.
    auto rs = db->OpenRecordset("kunden", &error);
    QVERIFY2(rs, qPrintable(error));
    QCOMPARE(rs->value("Name").toString(), QString::fromUtf8("Müller Straße"));
    QCOMPARE(rs->value("Nr").toInt(), 7);
    QCOMPARE(rs->value("Kunde").toInt(), 4711);
    QCOMPARE(rs->value("Seit").toDate(), QDate(2024, 3, 1));
    rs->MoveNext();
    // A record full of Nulls is still a record and must not be taken for the end of the table.
    QVERIFY(!rs->Eof());
    // Each of the four types has its own decoding, so each is checked for Null; the field name is
    // the message on failure.
    for (const char *field : {"Name", "Nr", "Kunde", "Seit"})
        QVERIFY2(rs->value(field).isNull(), field);
#else
    QSKIP("built without pxlib");
#endif
}

QTEST_GUILESS_MAIN(TestDataAccess)
#include "tst_dataaccess.moc"
