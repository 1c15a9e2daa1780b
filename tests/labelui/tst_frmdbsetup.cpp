// SPDX-License-Identifier: GPL-2.0-or-later
// The link dialog, driven offscreen with a scripted file chooser.
#include "frmdbsetup.h"
#include "support/recordingpickers.h"
#include "labeldocument.h"
#include "settings.h"
#include "userprompts.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <list>

namespace {
const QString kDb = QStringLiteral(FIXTURES_DIR "/db");
}

// Each test builds its own document and prompts, calls the dialog's slots directly and then reads
// the outcome from the document's link. The fixture folder and the settings store are shared by
// all of them. placementIsStoredOnlyAfterOpening expects no stored position at its start, so no
// earlier test may leave one behind.
class TestFrmDBSetup : public QObject {
    Q_OBJECT
    QTemporaryDir m_store, m_tmp;
    // Path of the DATEN folder below m_tmp, set once in initTestCase. It holds a dBASE table, an
    // Access file and a file that is no database.
    QString m_daten;

    // A dialog whose file dialog answers with path (empty: cancelled), every time.
    std::unique_ptr<frmDBSetup> dialog(LabelDocument &doc, RecordingPrompts &prompts, const QString &path,
                                       RecordingPickers *pickers = nullptr)
    {
        auto d = std::make_unique<frmDBSetup>(doc, prompts, nullptr);
        // Without a recorder from the caller a new one is added to m_pickers. The dialog gets only
        // its address, so a caller passing its own must declare it before the dialog, to have it
        // destroyed after.
        auto &p = pickers ? *pickers : m_pickers.emplace_back();
        p.fixedFileAnswer = path;
        d->setPickers(&p);
        return d;
    }
    // A list, because its elements keep their addresses as it grows. Dialogs made earlier hold
    // pointers into it, and entries stay until the test object goes.
    std::list<RecordingPickers> m_pickers;
    // The control must exist with this type and name: findChild gives null otherwise, and the
    // callers use the result directly.
    template <typename T> static T *child(QWidget *w, const char *name)
    {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        return c;
    }
    // Setting the index from code does not emit activated, which Qt keeps for a choice by the
    // user, so the slot is called by hand. The text must match an entry exactly; findText gives -1
    // otherwise, which clears the selection.
    static void chooseKind(frmDBSetup &d, const QString &kind)
    {
        auto *cmb = child<QComboBox>(&d, "cmbDBArt");
        cmb->setCurrentIndex(cmb->findText(kind));
        d.cmbDBArt_activated();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Keeps the stored window positions in a temporary folder, apart from the user's own
        // settings.
        SettingsStore::setFolder(m_store.path());
        QDir(m_tmp.path()).mkpath("DATEN");
        m_daten = m_tmp.filePath("DATEN");
        // The copy is renamed because the dialog derives the table name from the file name:
        // KUNDEN.DBF becomes table KUNDEN.
        QVERIFY(QFile::copy(kDb + "/dbase/dbase_03.dbf", m_daten + "/KUNDEN.DBF"));
        QVERIFY(QFile::copy(kDb + "/access/queryTestV2000.mdb", m_daten + "/abfragen.mdb"));
        // 2048 equal bytes, so the file exists and can be read but opening it as a database fails.
        // It is flushed and closed when this function ends, before the first test runs.
        QFile bad(m_daten + "/kaputt.mdb");
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(QByteArray(2048, 'x'));
    }

    void controlsAreNamedAndCaptioned()
    {
        LabelDocument doc;
        RecordingPrompts prompts;
        frmDBSetup d(doc, prompts, nullptr);
        QCOMPARE(d.windowTitle(), QStringLiteral("Datenbank zuordnen"));
        const QList<QPair<const char *, QString>> expected{
            {"cmbDBArt", "Datenbank-Art"}, {"cmdSelectDB", QString::fromUtf8("Datenbank auswählen")},
            {"cmbTabelle", "Tabelle"}, {"cmdOK", "Datenbank zuordnen"}, {"cmdNoDB", "keine Datenbank"}};
        for (const auto &[name, caption] : expected) {
            QWidget *w = d.findChild<QWidget *>(QString::fromLatin1(name));
            // Has to come before the name is compared: on failure it leaves the test and says
            // which control is missing.
            QVERIFY2(w, name);
            QCOMPARE(w->accessibleName(), caption);
        }
        auto *kinds = child<QComboBox>(&d, "cmbDBArt");
        QCOMPARE(kinds->count(), 14);
        QCOMPARE(kinds->itemText(0), QStringLiteral("MS-Access"));
        QCOMPARE(kinds->itemText(10), QStringLiteral("Excel 5.0"));
        // The ampersand marks the shortcut letter and belongs to the button text only; the
        // accessible name above is without it.
        QCOMPARE(child<QPushButton>(&d, "cmdSelectDB")->text(), QString::fromUtf8("Datenbank aus&wählen"));
        // The two picture buttons carry a picture beside their text.
        for (const char *name : {"cmdOK", "cmdNoDB"})
            QVERIFY2(!child<QPushButton>(&d, name)->icon().pixmap(16, 16).isNull(), name);
    }

    // For dBASE the folder is the database and the file is the table. Choosing DATEN/KUNDEN.DBF
    // therefore gives the folder DATEN as DbName and KUNDEN as DbTable.
    void dbaseFileGivesFolderAndTable()
    {
        LabelDocument doc;
        RecordingPrompts prompts;
        RecordingPickers pickers;
        // Works in both directions: the file dialog starts in this folder, and after a choice it
        // holds the folder of the chosen file.
        QString pictures = m_tmp.path();
        auto d = dialog(doc, prompts, m_daten + "/KUNDEN.DBF", &pickers);
        d->setPictureFolder(&pictures);
        d->show();
        // No file can be chosen before a kind is, since the kind decides the filter and the suffix
        // of the file dialog.
        QVERIFY(!child<QPushButton>(d.get(), "cmdSelectDB")->isEnabled());
        chooseKind(*d, "dBASE III");
        QVERIFY(child<QPushButton>(d.get(), "cmdSelectDB")->isEnabled());
        d->cmdSelectDB_clicked();
        QCOMPARE(pickers.fileRequests.size(), 1);
        const FileDialogRequest &req = pickers.fileRequests[0];
        QCOMPARE(req.title, QStringLiteral("Datenbank"));
        // The request still shows the starting folder, although pictures has moved on to DATEN by
        // now.
        QCOMPARE(req.folder, m_tmp.path());
        QVERIFY(req.filter.startsWith("dBASE (*.DBF"));
        QCOMPARE(req.defaultSuffix, QStringLiteral("DBF"));
        QVERIFY(!req.save);
        QCOMPARE(doc.link.DbName, m_daten);
        QCOMPARE(doc.link.DbTable, QStringLiteral("KUNDEN"));
        // The type is the kind's caption with a semicolon after it. Access is the exception and is
        // stored as the semicolon alone.
        QCOMPARE(doc.link.DbType, QStringLiteral("dBASE III;"));
        QCOMPARE(pictures, m_daten);
        QCOMPARE(child<QComboBox>(d.get(), "cmbTabelle")->currentText(), QStringLiteral("KUNDEN"));
        QCOMPARE(child<QLabel>(d.get(), "lblDBName")->text(), m_daten);
        d->cmdOK_clicked();
        QVERIFY(!d->isVisible());
        QVERIFY(doc.LinkComplete);
        QCOMPARE(doc.FieldNames.mid(0, 2), (QStringList{"Point_ID", "Type"}));
        QVERIFY(prompts.messages.isEmpty());
    }

    void accessOffersTablesThenQueries()
    {
        LabelDocument doc;
        RecordingPrompts prompts;
        auto d = dialog(doc, prompts, m_daten + "/abfragen.mdb");
        d->show();
        chooseKind(*d, "MS-Access");
        d->cmdSelectDB_clicked();
        QCOMPARE(doc.link.DbType, QStringLiteral(";"));
        auto *tab = child<QComboBox>(d.get(), "cmbTabelle");
        QCOMPARE(tab->itemText(0), QStringLiteral("Table1"));
        // Queries follow the tables and carry the prefix (A)>. Here the tables take indexes 0 to
        // 2, so the first query is at 3 and index 2, chosen below, is Table3.
        QCOMPARE(tab->itemText(3), QStringLiteral("(A)>SelectQuery"));
        QCOMPARE(tab->currentText(), QStringLiteral("Table1"));
        tab->setCurrentIndex(2);
        d->cmdOK_clicked();
        QCOMPARE(doc.link.DbTable, QStringLiteral("Table3"));
        QCOMPARE(doc.FieldNames, (QStringList{"col1", "col2", "col3"}));

        // Shown again: the kind and the table come back from the link.
        RecordingPrompts again;
        // A second dialog on the same document has only the link to go by. It must turn the bare
        // semicolon back into MS-Access and select Table3, not the first table.
        frmDBSetup d2(doc, again, nullptr);
        d2.show();
        QCOMPARE(child<QComboBox>(&d2, "cmbDBArt")->currentText(), QStringLiteral("MS-Access"));
        QCOMPARE(child<QComboBox>(&d2, "cmbTabelle")->currentText(), QStringLiteral("Table3"));
        QVERIFY(child<QPushButton>(&d2, "cmdSelectDB")->isEnabled());
    }

    void emptyTableTextLeavesLinkIncomplete()
    {
        LabelDocument doc;
        RecordingPrompts prompts;
        auto d = dialog(doc, prompts, m_daten + "/abfragen.mdb");
        d->show();
        chooseKind(*d, "MS-Access");
        d->cmdSelectDB_clicked();
        // The table box is editable, so its text can be emptied while the list still has entries.
        child<QComboBox>(d.get(), "cmbTabelle")->setEditText(QString());
        d->cmdOK_clicked();
        QVERIFY(!doc.LinkComplete);
        // No fields means a list with one empty string, not an empty list. The same holds for
        // TableNames once the link is removed.
        QCOMPARE(doc.FieldNames, QStringList{QString()});
        QVERIFY(prompts.messages.isEmpty());
    }

    void cancelledChoiceChangesNothing()
    {
        LabelDocument doc;
        RecordingPrompts prompts;
        doc.link = DatabaseLink{"dBASE IV;", m_daten, "KUNDEN"};
        doc.CheckDbLink();
        // A folder no other step would set, so any write to it on cancel would show.
        QString pictures = "/nirgends";
        auto d = dialog(doc, prompts, QString());
        d->setPictureFolder(&pictures);
        d->show();
        QCOMPARE(child<QComboBox>(d.get(), "cmbDBArt")->currentText(), QStringLiteral("dBASE IV"));
        d->cmdSelectDB_clicked();
        QCOMPARE(doc.link, (DatabaseLink{"dBASE IV;", m_daten, "KUNDEN"}));
        QCOMPARE(pictures, QStringLiteral("/nirgends"));
    }

    void brokenFileIsReportedAndTheDialogStillCloses()
    {
        LabelDocument doc;
        RecordingPrompts prompts;
        auto d = dialog(doc, prompts, m_daten + "/kaputt.mdb");
        d->show();
        chooseKind(*d, "MS-Access");
        d->cmdSelectDB_clicked();
        QCOMPARE(prompts.messages.size(), 1);
        QVERIFY(prompts.messages[0].text.startsWith(QString::fromUtf8("Fehler beim Öffnen der Datenbank\r\n")));
        // A failed opening takes the type back, so the link does not pass for a usable Access
        // link.
        QVERIFY(doc.link.DbType.isEmpty());
        QCOMPARE(child<QComboBox>(d.get(), "cmbTabelle")->count(), 0);
        d->cmdNoDB_clicked();
        QVERIFY(!d->isVisible());
        QCOMPARE(doc.link, DatabaseLink{});
        QVERIFY(!doc.LinkComplete);
    }

    void noDatabaseRemovesTheLink()
    {
        LabelDocument doc;
        RecordingPrompts prompts;
        doc.link = DatabaseLink{";", m_daten + "/abfragen.mdb", "Table1"};
        doc.CheckDbLink();
        // Filled by hand so that the reset by cmdNoDB_clicked can be seen.
        doc.FieldNames = QStringList{"col1"};
        auto d = dialog(doc, prompts, QString());
        d->show();
        d->cmdNoDB_clicked();
        QCOMPARE(doc.link, DatabaseLink{});
        QCOMPARE(doc.TableNames, QStringList{QString()});
        QCOMPARE(doc.FieldNames, QStringList{QString()});
    }

    void placementIsStoredOnlyAfterOpening()
    {
        LabelDocument doc;
        RecordingPrompts prompts;
        {
            frmDBSetup never(doc, prompts, nullptr);
            never.storePlacement();
        }
        QVERIFY(SettingsStore::read("Windows", "frmDBSetupLeft").isEmpty());
        frmDBSetup d(doc, prompts, nullptr);
        d.show();
        d.move(150, 120);
        d.storePlacement();
        QVERIFY(!SettingsStore::read("Windows", "frmDBSetupLeft").isEmpty());
        QVERIFY(!SettingsStore::read("Windows", "frmDBSetupTop").isEmpty());
        // The position has to survive the way into the store and back, ending on the same pixel.
        frmDBSetup next(doc, prompts, nullptr);
        next.show();
        QCOMPARE(next.pos(), d.pos());
    }

    void relativeNameShowsTheFolderItStandsFor_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown"); // "@" stands for the label's folder
        // A single dot is the label's folder itself and is shown as that folder, with no dot left
        // at the end.
        QTest::newRow("folder kind, label's folder") << "dBASE III;" << "." << "@";
        QTest::newRow("file kind, beside the label") << ";" << "abfragen.mdb" << "@/abfragen.mdb";
        QTest::newRow("absolute stays") << ";" << "/daten/x.mdb" << "/daten/x.mdb";
        // A connection text is no path, so it must not get the folder put in front even though it
        // does not start with a slash.
        QTest::newRow("server text stays") << "PostgreSQL;" << "host=srv dbname=adr" << "host=srv dbname=adr";
    }

    void relativeNameShowsTheFolderItStandsFor()
    {
        QFETCH(QString, type);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        LabelDocument doc;
        doc.baseFolder = m_daten;
        doc.link = DatabaseLink{type, stored, QString()};
        RecordingPrompts prompts;
        frmDBSetup d(doc, prompts, nullptr);
        d.show();
        QCOMPARE(child<QLabel>(&d, "lblDBName")->text(), shown.replace(u'@', m_daten));
        // The link keeps the name as stored, so saving writes it back unchanged.
        QCOMPARE(doc.link.DbName, stored);
    }

    void serverIsNamedByConnectionText()
    {
        LabelDocument doc;
        RecordingPrompts prompts;
        // If the dialog asked for a file here, this path would turn up as DbName and the
        // comparison below would fail.
        auto d = dialog(doc, prompts, QStringLiteral("/nie/gefragt.mdb"));
        d->show();
        chooseKind(*d, "PostgreSQL");
        // Answers are used in order: the first is a cancel, the second has blanks at both ends
        // that must be trimmed. A host starting with a slash names a socket folder to the
        // PostgreSQL client, so the failure needs no network.
        prompts.inputAnswers = {std::nullopt, QStringLiteral(" host=/keiner/da dbname=adressen ")};
        d->cmdSelectDB_clicked(); // cancelled
        // Choosing the kind alone writes nothing to the link; that waits for a name.
        QCOMPARE(doc.link, DatabaseLink{});
        QVERIFY(prompts.messages.isEmpty());
        d->cmdSelectDB_clicked();
        QCOMPARE(prompts.inputs.size(), 2);
        QCOMPARE(prompts.inputs[1].title, QStringLiteral("Datenbank"));
        // The text stays in DbName even though the connection fails; only the type is cleared.
        QCOMPARE(doc.link.DbName, QStringLiteral("host=/keiner/da dbname=adressen"));
        // No server there: reported, and the kind is taken back.
        QCOMPARE(prompts.messages.size(), 1);
        QVERIFY(prompts.messages[0].text.startsWith(QString::fromUtf8("Fehler beim Öffnen der Datenbank\r\n")));
        QVERIFY(doc.link.DbType.isEmpty());
    }

    void filterKeepsBothLetterCases()
    {
        // Description and pattern are parted by a bar and become one Qt filter. The lower-case
        // pattern is added because file names are case-sensitive on Linux.
        QCOMPARE(qtNameFilters("MS Access (*.MDB) |*.MDB"), QStringList{"MS Access (*.MDB) (*.MDB *.mdb)"});
    }
};

QTEST_MAIN(TestFrmDBSetup)
#include "tst_frmdbsetup.moc"
