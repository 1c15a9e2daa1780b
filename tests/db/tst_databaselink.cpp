// SPDX-License-Identifier: GPL-2.0-or-later
// Listing tables and field names of a label's linked database.
#include "databaselink.h"
#include "labeldocument.h"
#include "settings.h"
#include "userprompts.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// FIXTURES_DIR must reach the compiler as a string literal, since it is joined to "/db" before the
// program runs.
const QString kDb = QStringLiteral(FIXTURES_DIR "/db");
}

// Each test fills a LabelDocument through link(), runs openLinkedDatabase on it and then checks
// what is left in the document: the table and field names, the link itself and LinkComplete.
// RecordingPrompts stands in for the user's message boxes, so a test can require silence or one
// exact message. The tests share nothing but the settings folder.
class TestDatabaseLink : public QObject {
    Q_OBJECT
    QTemporaryDir m_store;

    // All three arguments are strings, so a swapped order would still compile: type, name, table.
    // CheckDbLink is called by hand after the assignment and has to come before
    // openLinkedDatabase.
    static void link(LabelDocument &doc, const QString &type, const QString &name, const QString &table)
    {
        doc.link = DatabaseLink{type, name, table};
        doc.CheckDbLink();
    }

private slots:
    // QtTest runs this once before the first test. It points settings at a temporary folder, so
    // that the user's own are neither read nor changed.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        SettingsStore::setFolder(m_store.path());
    }

    // QtTest pairs this with listsAndFields by the _data suffix and runs that test once per row.
    // The values of a row must follow the order and types of the columns.
    void listsAndFields_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("tables");
        QTest::addColumn<QStringList>("fields");

        // The lists are compared whole, so the order counts too: three tables first, then nine
        // queries marked with "(A)>".
        QTest::newRow("Access: tables, then queries, no system tables")
            << ";" << kDb + "/access/queryTestV2000.mdb" << "Table2"
            << QStringList{"Table1", "Table2", "Table3", "(A)>SelectQuery", "(A)>UpdateQuery", "(A)>AppendQuery",
                           "(A)>DeleteQuery", "(A)>MakeTableQuery", "(A)>CrosstabQuery", "(A)>UnionQuery",
                           "(A)>PassthroughQuery", "(A)>DataDefinitionQuery"}
            << QStringList{"col1", "col2", "col3"};
        // Sheet names carry a trailing "$". The field names here are cell contents, so numbers
        // turn up as text with their full precision.
        QTest::newRow("Excel: sheets, no queries")
            << "Excel 5.0;" << kDb + "/excel/as3xls_BIFF5.xls" << "Sheet1$"
            << QStringList{"Sheet1$", "Sheet2$", "Sheet3$"} << QStringList{"1", "Hi", "10.22", "14.754317602356753", "21.04107572533686"};
        // For dBASE the name is the folder and the table is the file in it without its extension.
        QTest::newRow("dBASE: the one table") << "dBASE III;" << kDb + "/dbase" << "dbase4_cars" << QStringList{"dbase4_cars"}
                                              << QStringList{"NAME", "YEAR", "SEDAN", "PROD_DATE", "CC", "DESCR"};
        QTest::newRow("Paradox: the one table") << "Paradox 4.x;" << kDb + "/paradox" << "AREACODE" << QStringList{"AREACODE"}
                                                << QStringList{"Area Code", "Country", "Full State", "State"};
    }

    void listsAndFields()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, table);
        QFETCH(QStringList, tables);
        QFETCH(QStringList, fields);
        LabelDocument doc;
        RecordingPrompts prompts;
        link(doc, type, name, table);
        openLinkedDatabase(doc, prompts);
        // value(0) gives a default message when the list is empty, where first() would not be
        // allowed.
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.value(0).text));
        QCOMPARE(doc.TableNames, tables);
        QCOMPARE(doc.FieldNames, fields);
        QVERIFY(doc.LinkComplete);
    }

    void relativeNameFollowsTheLabelFile()
    {
        LabelDocument doc;
        RecordingPrompts prompts;
        // The name goes up from db/excel and down into it again, so it resolves only against
        // baseFolder, not against the working directory.
        doc.baseFolder = kDb + "/excel";
        link(doc, "Excel 5.0;", "../excel/Formate.xls", QString::fromUtf8("ÖÄÜ$"));
        openLinkedDatabase(doc, prompts);
        QVERIFY(prompts.messages.isEmpty());
        QCOMPARE(doc.TableNames.size(), 4);
        QCOMPARE(doc.link.DbName, QStringLiteral("../excel/Formate.xls")); // kept as written
    }

    // A link written on Windows: found below the label's folder or by its name
    // alone there, in any letter case; the link keeps the name as written.
    void windowsNameFoundInTheLabelFolder_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("table");
        // The number of table names expected: three sheets in the workbook, one table for a dBASE
        // folder.
        QTest::addColumn<int>("tables");
        QTest::newRow("Excel, drive and capitals") << "Excel 5.0;" << "C:\\DATEN\\KUNDEN.XLS" << "Sheet1$" << 3;
        // No Ablage folder is created below the label, so only the bare file name can match, here
        // Kunden.xls.
        QTest::newRow("Excel, name alone") << "Excel 5.0;" << "E:\\Ablage\\kunden.xls" << "Sheet1$" << 3;
        QTest::newRow("dBASE folder, relative") << "dBASE III;" << "daten\\" << "dbase4_cars" << 1;
        QTest::newRow("dBASE folder, drive") << "dBASE III;" << "C:\\DATEN" << "dbase4_cars" << 1;
    }
    void windowsNameFoundInTheLabelFolder()
    {
        QFETCH(QString, type);
        QFETCH(QString, stored);
        QFETCH(QString, table);
        QFETCH(int, tables);
        // The folder and files are spelled unlike the stored names, so a case-sensitive file
        // system finds them only through a search that ignores case.
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("Daten"));
        QVERIFY(QFile::copy(kDb + "/excel/as3xls_BIFF5.xls", dir.filePath("Kunden.xls")));
        QVERIFY(QFile::copy(kDb + "/excel/as3xls_BIFF5.xls", dir.filePath("Daten/Kunden.XLS")));
        QVERIFY(QFile::copy(kDb + "/dbase/dbase4_cars.dbf", dir.filePath("Daten/dbase4_cars.dbf")));
        // The .dbt holds the memo texts of the .dbf and has to lie beside it under the same base
        // name.
        QVERIFY(QFile::copy(kDb + "/dbase/dbase4_cars.dbt", dir.filePath("Daten/dbase4_cars.dbt")));
        LabelDocument doc;
        RecordingPrompts prompts;
        doc.baseFolder = dir.path();
        link(doc, type, stored, table);
        openLinkedDatabase(doc, prompts);
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.value(0).text));
        QCOMPARE(doc.TableNames.size(), tables);
        QVERIFY(doc.LinkComplete);
        QCOMPARE(doc.link.DbName, stored);
    }

    void openFailureEmptiesTheType()
    {
        LabelDocument doc;
        RecordingPrompts prompts;
        link(doc, ";", kDb + "/access/fehlt.mdb", "Table1");
        openLinkedDatabase(doc, prompts);
        // QCOMPARE leaves the test when it fails, so first() below is not reached with an empty
        // list.
        QCOMPARE(prompts.messages.size(), 1);
        const auto &m = prompts.messages.first();
        QCOMPARE(m.title, QStringLiteral("Datenbankzugriff-Fehler"));
        QVERIFY(m.text.startsWith(QString::fromUtf8("Fehler beim Öffnen der Datenbank\r\n")));
        // The heading takes 34 characters with its line break, so a size above 36 means at least
        // three more of description.
        QVERIFY(m.text.size() > 36); // the failure's description follows
        QCOMPARE(m.icon, MsgIcon::Stop);
        QVERIFY(doc.link.DbType.isEmpty());
        QVERIFY(!doc.LinkComplete);
        // An emptied list is one empty string, not a list without entries.
        QCOMPARE(doc.TableNames, QStringList{QString()});
        QCOMPARE(doc.FieldNames, QStringList{QString()});
    }

    // In these rows the database opens and only the table cannot be read. The query is one that
    // listsAndFields expects in the list of tables, so being listed does not mean being readable.
    void fieldFailureEmptiesTheTable_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("table");
        QTest::newRow("missing dBASE table") << "dBASE IV;" << kDb + "/dbase" << "KUNDEN";
        QTest::newRow("query beyond the engine") << ";" << kDb + "/access/queryTestV2000.mdb" << "(A)>SelectQuery";
        QTest::newRow("missing sheet") << "Excel 5.0;" << kDb + "/excel/Formate.xls" << "Blatt9$";
    }

    void fieldFailureEmptiesTheTable()
    {
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, table);
        LabelDocument doc;
        RecordingPrompts prompts;
        link(doc, type, name, table);
        openLinkedDatabase(doc, prompts);
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(prompts.messages.first().title, QStringLiteral("Datenbankzugriff-Fehler"));
        QVERIFY(prompts.messages.first().text.startsWith(QStringLiteral("Fehler beim Lesen der Feldnamen\r\n")));
        // Only the table is cleared and the type stays, whereas a failed opening clears the type.
        QVERIFY(doc.link.DbTable.isEmpty());
        QCOMPARE(doc.link.DbType, type);
        QVERIFY(!doc.LinkComplete);
        QCOMPARE(doc.FieldNames, QStringList{QString()});
    }

    // A link without a database name is no error: neither call may show a message, and the table
    // list stays at its single empty entry.
    void incompleteLinkReadsNothing()
    {
        LabelDocument doc;
        RecordingPrompts prompts;
        link(doc, ";", QString(), "Table1");
        openLinkedDatabase(doc, prompts);
        listTables(doc, prompts);
        QVERIFY(prompts.messages.isEmpty());
        QCOMPARE(doc.TableNames, QStringList{QString()});
    }
};

QTEST_GUILESS_MAIN(TestDatabaseLink)
#include "tst_databaselink.moc"
