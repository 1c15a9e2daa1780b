// SPDX-License-Identifier: GPL-2.0-or-later
// The shipped examples open, link and read as a user would find them.
#include "dataaccess.h"
#include "databaselink.h"
#include "labeldocument.h"
#include "labelwalk.h"
#include "labelfile.h"
#include "settings.h"
#include "userprompts.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The examples come straight from the source tree, so tests that need to move them work on copies.
const QString kExamples = QStringLiteral(VELLORA_SOURCE_DIR "/examples");

// Reads the linked table afresh through dao instead of using anything the label kept. Any failure
// to open gives an empty list, and the error text is dropped, so addressLabels checks the number
// of rows before it looks at one.
QList<QStringList> rowsOf(const LabelDocument &doc)
{
    QString error;
    auto db = dao::OpenDatabase(doc.resolvePath(doc.link.DbName), doc.link.DbType, &error);
    auto rs = db ? db->OpenRecordset(doc.link.DbTable, &error) : nullptr;
    QList<QStringList> out;
    if (!rs)
        return out;
    // The loop depends on MoveFirst to start and MoveNext to advance. Null becomes an empty
    // string, which lets rows from different database types be compared as plain text.
    for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
        QStringList row;
        for (int i = 0; i < rs->fieldNames().size(); ++i)
            row.append(rs->value(i).isNull() ? QString() : rs->value(i).toString());
        out.append(row);
    }
    return out;
}
} // namespace

// These tests read real label files with read(), which also opens their links, and then look at
// the finished document. The address labels are checked down to their records, the shelf and badge
// labels for their elements.
class TestExamples : public QObject {
    Q_OBJECT
    QTemporaryDir m_store;

    // openLinkedDatabase is handed over as a callback, so the link is opened as part of reading
    // the label. Any result other than Read counts as failure; messages gather in prompts for the
    // caller to check.
    static bool read(const QString &path, LabelDocument &doc, RecordingPrompts &prompts)
    {
        LabelReadContext ctx;
        ctx.prompts = &prompts;
        ctx.openLink = openLinkedDatabase;
        return readLabelFile(path, doc, ctx) == ReadResult::Read;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        SettingsStore::setFolder(m_store.path());
    }

    // Both labels show the same addresses, but the dBASE field names are in capitals.
    void addressLabels_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("SQLite") << "adressen_sqlite.LBL" << QStringList{"Anrede", "Vorname", "Name", "Strasse", "PLZ", "Ort"};
        QTest::newRow("dBASE") << "adressen_dbase.LBL" << QStringList{"ANREDE", "VORNAME", "NAME", "STRASSE", "PLZ", "ORT"};
    }

    void addressLabels()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, fields);
        // From a copy in another folder: the relative link moves with the label.
        QTemporaryDir moved;
        // Copies the label together with its database. Only plain files are taken, so an example
        // in a subfolder would not come along.
        for (const QString &f : QDir(kExamples).entryList(QDir::Files))
            QVERIFY(QFile::copy(kExamples + "/" + f, moved.filePath(f)));
        LabelDocument doc;
        RecordingPrompts prompts;
        QVERIFY(read(moved.filePath(file), doc, prompts));
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.value(0).text));
        QVERIFY(doc.LinkComplete);
        QCOMPARE(doc.FieldNames, fields);
        // Three across and eight down, so 24 labels to a sheet.
        QCOMPARE(doc.sheet.LabelsX, 3);
        QCOMPARE(doc.sheet.LabelsY, 8);
        // The caption of a database text is the name of its field. The comparison minds the case,
        // so the dBASE label has to use capitals. std::as_const keeps the loop from detaching the
        // list.
        for (const TextObject &t : std::as_const(doc.lbl_Text))
            if (t.textKind() == TextDatabase)
                QVERIFY2(doc.FieldNames.contains(t.Caption), qPrintable(t.Caption));
        const QList<QStringList> rows = rowsOf(doc);
        QCOMPARE(rows.size(), 11);
        // The parentheses keep the commas inside the braces from splitting the macro's arguments.
        QCOMPARE(rows.first(), (QStringList{"Herrn", "Hans", QString::fromUtf8("Müller"), QString::fromUtf8("Hauptstraße 12"),
                                            "50667", QString::fromUtf8("Köln")}));
        QCOMPARE(rows.last().first(), QString()); // no salutation: Null
    }

    // Compares values by position, in record order. Field names are left out because they differ
    // in case between the two databases.
    void bothAddressTablesHoldTheSameRows()
    {
        LabelDocument a, b;
        RecordingPrompts prompts;
        QVERIFY(read(kExamples + "/adressen_sqlite.LBL", a, prompts));
        QVERIFY(read(kExamples + "/adressen_dbase.LBL", b, prompts));
        QCOMPARE(rowsOf(a), rowsOf(b));
    }

    void shelfAndBadge()
    {
        LabelDocument shelf, badge;
        RecordingPrompts prompts;
        QVERIFY(read(kExamples + "/regal.LBL", shelf, prompts));
        QVERIFY(read(kExamples + "/namensschild.LBL", badge, prompts));
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.value(0).text));
        QCOMPARE(shelf.elementCount(KindPicture), 1);
        QCOMPARE(shelf.lbl_Bild.last().FileName, QStringLiteral("kiste.bmp"));
        QVERIFY(!shelf.lbl_Bild.last().picture.isNull()); // found beside the label
        // The loops look for at least one match: a number text with the caption 101 on the shelf
        // label, and a variable text on the badge.
        bool running = false, asked = false;
        for (const TextObject &t : std::as_const(shelf.lbl_Text))
            running = running || (t.textKind() == TextNumber && t.Caption == QLatin1String("101"));
        for (const TextObject &t : std::as_const(badge.lbl_Text))
            asked = asked || t.textKind() == TextVariable;
        QVERIFY(running);
        QVERIFY(asked);
        // The shelf number as a Code 128 under it, counted like the text.
        QCOMPARE(shelf.elementCount(KindBarcode), 1);
        // The cast gives both sides the same type, which QCOMPARE needs.
        QCOMPARE(shelf.lbl_Code.last().textKind(), int(TextNumber));
        QVERIFY(codeProblemAsShown(shelf.lbl_Code.last()).isEmpty());
        // Neither label is tied to a database, and reading them must not make the link look
        // complete.
        QVERIFY(!shelf.LinkComplete && !badge.LinkComplete);
    }
};

QTEST_MAIN(TestExamples)
#include "tst_examples.moc"
