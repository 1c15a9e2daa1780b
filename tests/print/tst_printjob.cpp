// SPDX-License-Identifier: GPL-2.0-or-later
// The print job: imposition on the sheet, pages, keeping the document open,
// cancelling, linked tables and the one failure report.
#include "support_printengine.h"

#include "labeldocument.h"
#include "printjob.h"
#include "recordingsurface.h"
#include "settings.h"
#include "userprompts.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Notes what the job reports, so a test can compare it afterwards. The job counts a step before it
// draws the label: with `cancelAtStep` 2 one label is drawn and the second is not.
struct Observer : PrintJobObserver {
    QStringList statuses;
    QList<QPoint> positions;
    // -1 means that no maximum was reported, which keeps it apart from the 0 reported for an empty
    // table.
    int steps = 0, maximum = -1;
    int cancelAtStep = 0; // 0: never
    void statusText(const QString &t) override { statuses << t; }
    void position(int c, int r) override { positions << QPoint(c, r); }
    void progressMaximum(int m) override { maximum = m; }
    void progressStep() override { ++steps; }
    // With >= the answer stays true once the step is reached, however often the job asks again.
    bool cancelRequested() override { return cancelAtStep > 0 && steps >= cancelAtStep; }
};

// Compares the title alone, so a test can require exactly one report of a kind without fixing its
// wording.
int titled(const RecordingPrompts &p, const QString &title)
{
    int n = 0;
    for (const auto &m : p.messages)
        n += m.title == title;
    return n;
}

// Whether this process has file open.
bool holdsFile(const QString &file)
{
    // The links in /proc/self/fd name the resolved path, so file is resolved too; a path through a
    // symbolic link would otherwise not compare equal. The file has to exist, as the canonical
    // path of a missing one is empty.
    const QString target = QFileInfo(file).canonicalFilePath();
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (QFile::symLinkTarget(fds.filePath(fd)) == target)
            return true;
    return false;
}

// Processes this one started that are still there, ended ones not yet waited for too.
int childProcesses()
{
    int n = 0;
    // Not every folder in /proc is a process, and a process may end between the listing and the
    // read. Both show as a stat file that cannot be opened and are passed over.
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // An ended child keeps its stat entry until its parent has waited for it, which is why a
        // child left unwaited counts here as well.
        const QByteArray line = stat.readAll();
        // "pid (name) state ppid ...": the name may hold blanks and brackets.
        const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // Cut after the last bracket, "12 (a) b) S 77 ..." leaves "S 77 ...": index 0 is the state
        // and index 1 the parent's id, 77.
        n += after.size() > 1 && after.at(1).toLongLong() == QCoreApplication::applicationPid();
    }
    return n;
}

} // namespace

// Each test builds its own document, surface and prompts, runs `runPrintJob` and compares three
// records: the calls on the surface, the messages shown and the returned result. Only the two
// temporary folders are shared between tests.
class TestPrintJob : public QObject {
    Q_OBJECT
    QTemporaryDir m_settings;
    // Holds the table for the CSV row of `cancelReleasesTheSource_data`; the folder is deleted
    // together with the test object.
    QTemporaryDir m_tables;

private slots:
    // Runs before the first test. The settings go to a temporary folder, so neither the user's own
    // settings nor an earlier run can change the expected results.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        SettingsStore::setFolder(m_settings.path());
        // One header line and four records. The cancel test stops at the second label, so the
        // table needs at least two. The file is closed, and so fully written, when `csv` leaves
        // scope.
        QFile csv(m_tables.filePath("liste.csv"));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write("Nr;Name\n1;a\n2;b\n3;c\n4;d\n");
    }

    // Each event is a label's "x,y" in mm or a page call. x = BLeft - BorderLeft + (column - 1) *
    // (W + DifX), and y likewise from the top values and the row. `next` is the position the
    // result must name for a following job.
    void imposition_data()
    {
        QTest::addColumn<QList<double>>("sheet"); // LabelsX, LabelsY, W, H, BLeft, BTop, DifX, DifY
        QTest::addColumn<QPointF>("offsets");     // BorderLeft, BorderTop
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("keepOpen");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QPoint>("next");

        const QList<double> ex{3, 8, 70, 37, 5, 10, 0, 0};
        // x = 5 - 3 + 70 = 72 and y = 10 - 4 + 7 * 37 = 265. Two labels fill the last row, the
        // other two go on at the top of a new page, and (3,1) is the next free slot.
        QTest::newRow("worked example, kept open") << ex << QPointF(3, 4) << QPoint(2, 8) << 4 << true
            << QStringList{"72,265", "142,265", "NewPage", "2,6", "72,6"} << QPoint(3, 1);
        // The same labels, but ending the document sets the next position back to (1,1), since the
        // following job gets a fresh sheet.
        QTest::newRow("worked example, ended") << ex << QPointF(3, 4) << QPoint(2, 8) << 4 << false
            << QStringList{"72,265", "142,265", "NewPage", "2,6", "72,6", "EndDoc"} << QPoint(1, 1);
        QTest::newRow("worked example origin (2,3)") << ex << QPointF(3, 4) << QPoint(2, 3) << 1 << false
            << QStringList{"72,80", "EndDoc"} << QPoint(1, 1);
        // The gap is added to the label size: the second column is at 10 + 50 + 5 = 65, the second
        // row at 12 + 30 + 3 = 45.
        QTest::newRow("gaps, row by row") << QList<double>{2, 2, 50, 30, 10, 12, 5, 3} << QPointF(0, 0)
            << QPoint(1, 1) << 3 << true << QStringList{"10,12", "65,12", "10,45"} << QPoint(2, 2);
        // Column 4 of 3 becomes column 1 of the next row even when nothing is drawn, so the
        // position handed back is one that exists on the sheet.
        QTest::newRow("count 0 kept open: start after wrapping") << ex << QPointF(0, 0) << QPoint(4, 1) << 0
            << true << QStringList{} << QPoint(1, 2);
        QTest::newRow("count 0 ended") << ex << QPointF(0, 0) << QPoint(2, 2) << 0 << false
            << QStringList{"EndDoc"} << QPoint(1, 1);
        // The excess is not carried over: column 5 of 3 becomes column 1 of row 3, not column 2.
        // Hence x = 5 and y = 10 + 2 * 37 = 84.
        QTest::newRow("column beyond the sheet: next row") << ex << QPointF(0, 0) << QPoint(5, 2) << 1 << true
            << QStringList{"5,84"} << QPoint(2, 3);
        // Row 9 of 8 starts over at (1,1). The given column 2 is dropped too, and no page is ended
        // for it, as nothing has been drawn yet.
        QTest::newRow("row beyond the sheet: first label") << ex << QPointF(0, 0) << QPoint(2, 9) << 1 << true
            << QStringList{"5,10"} << QPoint(2, 1);
        // The page is ended as soon as its last slot is filled, not when the next label comes.
        // NewPage therefore stands before EndDoc even though no label follows.
        QTest::newRow("ends on bottom-right, ended") << QList<double>{2, 2, 50, 30, 0, 0, 0, 0} << QPointF(0, 0)
            << QPoint(2, 2) << 1 << false << QStringList{"50,30", "NewPage", "EndDoc"} << QPoint(1, 1);
        QTest::newRow("ends on bottom-right, kept open") << QList<double>{2, 2, 50, 30, 0, 0, 0, 0}
            << QPointF(0, 0) << QPoint(2, 2) << 1 << true << QStringList{"50,30", "NewPage"} << QPoint(1, 1);
        // Every label fills its sheet, so each is followed by NewPage. The offsets may push the
        // origin below zero, 0 - 1 = -1, and it is passed on as it is.
        QTest::newRow("one label a sheet") << QList<double>{1, 1, 50, 30, 0, 0, 0, 0} << QPointF(1, 1)
            << QPoint(1, 1) << 3 << false
            << QStringList{"-1,-1", "NewPage", "-1,-1", "NewPage", "-1,-1", "NewPage", "EndDoc"} << QPoint(1, 1);
    }

    // Runs one row of the table on a label without objects, so only the placing and the page calls
    // are tested.
    void imposition()
    {
        QFETCH(QList<double>, sheet);
        QFETCH(QPointF, offsets);
        QFETCH(QPoint, start);
        QFETCH(int, count);
        QFETCH(bool, keepOpen);
        QFETCH(QStringList, events);
        QFETCH(QPoint, next);

        LabelDocument doc;
        pe::setSheet(doc, int(sheet[0]), int(sheet[1]), sheet[2], sheet[3], sheet[4], sheet[5], sheet[6], sheet[7]);
        RecordingSurface s;
        RecordingPrompts prompts;
        Observer obs;
        PrintJobInput in;
        in.startColumn = start.x();
        in.startRow = start.y();
        in.count = count;
        in.keepOpen = keepOpen;
        in.borderLeft = offsets.x();
        in.borderTop = offsets.y();

        const PrintJobResult r = runPrintJob(doc, s, in, prompts, &obs);
        QCOMPARE(pe::events(s), events);
        QCOMPARE(QPoint(r.nextColumn, r.nextRow), next);
        // The observer must be told the same final position as the caller gets in the result, or a
        // display fed by it would disagree with the next job's start.
        QCOMPARE(obs.positions.last(), next);
        QCOMPARE(r.labelsDrawn, qint64(count));
        QVERIFY(r.printed);
        QVERIFY(!r.cancelled);
        QVERIFY(prompts.messages.isEmpty());
        // No page is begun that nothing is drawn on.
        if (!keepOpen)
            QCOMPARE(s.documentOpen(), false);
    }

    // The status is set before the job checks whether a label is left, so "3 von: 2" appears
    // although only two steps are counted. The last, empty text clears the status line.
    void statusAndPositions()
    {
        LabelDocument doc;
        pe::setSheet(doc, 2, 2, 50, 30);
        RecordingSurface s;
        RecordingPrompts prompts;
        Observer obs;
        PrintJobInput in;
        in.startColumn = 2;
        in.count = 2;
        runPrintJob(doc, s, in, prompts, &obs);
        QCOMPARE(obs.statuses, (QStringList{"drucke Label: 1 von: 2", "drucke Label: 2 von: 2",
                                            "drucke Label: 3 von: 2", "bitte warten ...", ""}));
        // The start position is reported first, then the slot after each label. The closing (1,1)
        // comes from ending the document.
        QCOMPARE(obs.positions, (QList<QPoint>{{2, 1}, {1, 2}, {2, 2}, {1, 1}}));
        QCOMPARE(obs.steps, 2);
    }

    // The first job leaves the document open, and its next position is the only thing carried over
    // to the second. Four labels then fill one 2 x 2 sheet.
    void twoJobsShareOneSheet()
    {
        LabelDocument doc;
        pe::setSheet(doc, 2, 2, 50, 30);
        RecordingSurface s;
        RecordingPrompts prompts;
        PrintJobInput in = baseInput();
        in.count = 2;
        in.keepOpen = true;
        PrintJobResult r = runPrintJob(doc, s, in, prompts);
        QCOMPARE(QPoint(r.nextColumn, r.nextRow), QPoint(1, 2));
        in.startColumn = r.nextColumn;
        in.startRow = r.nextRow;
        in.keepOpen = false;
        r = runPrintJob(doc, s, in, prompts);
        QCOMPARE(pe::events(s), (QStringList{"0,0", "50,0", "0,30", "50,30", "NewPage", "EndDoc"}));
        // One page and one document for both jobs; a second job that opened its own document would
        // raise these counts.
        QCOMPARE(s.pagesEnded, 1);
        QCOMPARE(s.docsEnded, 1);
        for (const auto &c : s.calls)
            QCOMPARE(c.page, 0);
    }

    // Killing the document takes everything in it, so the two labels of the first, finished job
    // are lost together with those of the cancelled one.
    void cancelDiscardsEarlierJobs()
    {
        LabelDocument doc;
        pe::setSheet(doc, 3, 3, 50, 30);
        RecordingSurface s;
        RecordingPrompts prompts;
        PrintJobInput in = baseInput();
        in.count = 2;
        in.keepOpen = true;
        PrintJobResult r = runPrintJob(doc, s, in, prompts);
        in.startColumn = r.nextColumn;
        in.startRow = r.nextRow;
        in.count = 5;
        Observer obs;
        obs.cancelAtStep = 2; // the second label of this job is not drawn
        r = runPrintJob(doc, s, in, prompts, &obs);
        QVERIFY(r.cancelled);
        // Counts this job's labels alone: the one at "100,0", not the two from the job before.
        QCOMPARE(r.labelsDrawn, qint64(1));
        QCOMPARE(pe::events(s), (QStringList{"0,0", "50,0", "100,0", "KillDoc"}));
        QCOMPARE(s.docsKilled, 1);
        QCOMPARE(s.docsEnded, 0);
        // Kept open: the fields hold the label that was not drawn.
        QCOMPARE(QPoint(r.nextColumn, r.nextRow), QPoint(1, 2));
    }

    // A job cancelled while it reads a real table lets go of it: no file of
    // the table open, no reading child left.
    void cancelReleasesTheSource_data()
    {
        QTest::addColumn<QString>("connect");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("file"); // held while the job reads; empty: a reading child instead
        const QString db = QStringLiteral(FIXTURES_DIR "/db/");
        const QString sqlite = QStringLiteral(VELLORA_SOURCE_DIR "/examples/adressen.sqlite");
        // No file is named for this row, so the test looks for a child process instead of an open
        // file.
        QTest::newRow("Access") << ";" << db + "access/testUnicodeCompV2003.mdb" << "Table" << "";
        QTest::newRow("dBASE") << "dBASE III;" << db + "dbase" << "dbase_83" << db + "dbase/dbase_83.dbf";
        QTest::newRow("Paradox") << "Paradox 4.x;" << db + "paradox" << "AREACODE" << db + "paradox/AREACODE.DB";
        QTest::newRow("SQLite") << "SQLite;" << sqlite << "adressen" << sqlite;
        QTest::newRow("CSV") << "Text (CSV);" << m_tables.path() << "liste" << m_tables.filePath("liste.csv");
    }

    void cancelReleasesTheSource()
    {
        QFETCH(QString, connect);
        QFETCH(QString, name);
        QFETCH(QString, table);
        QFETCH(QString, file);
        LabelDocument doc;
        pe::setSheet(doc, 3, 3, 50, 30);
        doc.link = DatabaseLink{connect, name, table};
        doc.CheckDbLink();
        doc.add(pe::text(TextNumber, "1"));
        // Asked twice, in the middle of the job and after it. The first answer must be yes, or the
        // second would prove nothing.
        const auto held = [&] { return file.isEmpty() ? childProcesses() > 0 : holdsFile(file); };
        // Looks at the source from inside the job, the one moment when it must still be in use.
        // The check is a member because a local class cannot use the lambda of the surrounding
        // function directly.
        struct AtCancel : Observer {
            std::function<bool()> held;
            bool heldThen = false;
            bool cancelRequested() override
            {
                // Taken at the second step, with one label drawn and the job still reading. The
                // condition is exact so that a later question, with the source perhaps released,
                // cannot overwrite the finding.
                if (steps == 2)
                    heldThen = held();
                return steps >= 2;
            }
        } obs;
        obs.held = held;
        RecordingSurface s;
        RecordingPrompts prompts;
        const PrintJobResult r = runPrintJob(doc, s, baseInput(), prompts, &obs);
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.value(0).text));
        QVERIFY(r.cancelled);
        QCOMPARE(r.labelsDrawn, qint64(1));
        QVERIFY(obs.heldThen); // it was reading as it printed
        QVERIFY(!held());
        // Holds for the rows with a file too: they must not leave a child behind either.
        QCOMPARE(childProcesses(), 0);
    }

    // The orientation has to be set before the document opens. `keepOpen` matters here: it leaves
    // the document open for the second job, which then finds the orientation fixed at 2.
    void landscapeOrientationBeforeOpening()
    {
        LabelDocument doc;
        pe::setSheet(doc, 2, 2, 50, 30);
        doc.sheet.setPaperMode(1);
        RecordingSurface s;
        RecordingPrompts prompts;
        PrintJobInput in;
        in.keepOpen = true;
        runPrintJob(doc, s, in, prompts);
        QCOMPARE(s.Orientation(), 2);
        // A portrait job into the still open document cannot turn it; the job goes on.
        doc.sheet.setPaperMode(0);
        const PrintJobResult r = runPrintJob(doc, s, in, prompts);
        QCOMPARE(s.Orientation(), 2);
        QCOMPARE(r.labelsDrawn, qint64(1));
    }

    // The records decide the number of labels. The table is found although the link writes it as
    // "(A)>Kunden", and the field "name" matches the column "Name" regardless of case.
    void linkedPrintsOnePerRecord()
    {
        pe::FakeTable table(QStringLiteral("Kunden"), {"Name", "Ort"},
                            {{"Anna", "Bonn"}, {"Bert", QVariant()}, {"Cem", "Köln"}});
        LabelDocument doc;
        pe::setSheet(doc, 2, 2, 50, 30);
        pe::linkToFake(doc, QStringLiteral("(A)>Kunden"));
        doc.add(pe::text(TextDatabase, "name", 1, 1));
        doc.add(pe::text(TextDatabase, "Ort", 1, 6));
        doc.add(pe::text(TextNumber, "1", 1, 11));
        RecordingSurface s;
        RecordingPrompts prompts;
        Observer obs;
        PrintJobInput in = baseInput();
        in.count = 99; // ignored for a linked label
        const PrintJobResult r = runPrintJob(doc, s, in, prompts, &obs);
        QCOMPARE(r.labelsDrawn, qint64(3));
        QCOMPARE(obs.maximum, 3);
        // Bert's Null town prints as a single blank, so every label still gives three texts and
        // the running number keeps in step with the records.
        QCOMPARE(pe::printed(s), (QStringList{"Anna", "Bonn", "1", "Bert", " ", "2", "Cem", "Köln", "3"}));
        QVERIFY(prompts.messages.isEmpty()); // Null is no failure
        QCOMPARE(pe::events(s), (QStringList{"0,0", "50,0", "0,30", "EndDoc"}));
    }

    void tableCutWhilePrintingStopsTheJob()
    {
        pe::FakeTable table(QStringLiteral("T"), {"A"}, {{"a"}, {"b"}});
        // The table promises four records and delivers two, as if it had been cut after the job
        // had made its plan.
        table.claimedCount = 4;
        LabelDocument doc;
        pe::setSheet(doc, 4, 1, 50, 30);
        pe::linkToFake(doc, QStringLiteral("T"));
        doc.add(pe::text(TextDatabase, "A"));
        RecordingSurface s;
        RecordingPrompts prompts;
        const PrintJobResult r = runPrintJob(doc, s, baseInput(), prompts);
        QVERIFY(r.sourceFailed);
        // Counts the labels drawn before the table ran out, even though KillDoc then discards the
        // page they were on.
        QCOMPARE(r.labelsDrawn, qint64(2));
        QCOMPARE(pe::events(s), (QStringList{"0,0", "50,0", "KillDoc", "EndDoc"}));
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(prompts.messages[0].title, QStringLiteral("Fehler beim Druck"));
        QVERIFY2(prompts.messages[0].text.contains(QStringLiteral("nur noch 2 von 4")), qPrintable(prompts.messages[0].text));
    }

    // The missing field is a fault of the label, not of the table: all three labels are printed
    // with a blank in its place, and the message comes once instead of once for each record.
    void missingFieldReportedOnce()
    {
        pe::FakeTable table(QStringLiteral("T"), {"A"}, {{1}, {2}, {3}});
        LabelDocument doc;
        pe::setSheet(doc, 3, 1, 50, 30);
        pe::linkToFake(doc, QStringLiteral("T"));
        doc.add(pe::text(TextDatabase, "Fehlt"));
        RecordingSurface s;
        RecordingPrompts prompts;
        const PrintJobResult r = runPrintJob(doc, s, baseInput(), prompts);
        QCOMPARE(r.labelsDrawn, qint64(3));
        QCOMPARE(pe::printed(s), (QStringList{" ", " ", " "}));
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(prompts.messages[0].title, QStringLiteral("Fehler beim Druck"));
        QCOMPARE(prompts.messages[0].icon, MsgIcon::None);
        QVERIFY(prompts.messages[0].text.contains("Fehlt"));
        // Reported at the first label, before the second is drawn.
        QCOMPARE(pe::events(s).first(), QStringLiteral("0,0"));
    }

    // An empty table counts as a job done, not as a failure. With `keepOpen` the surface gets no
    // call at all, and the next position stays at the start, (2,1).
    void emptyTablePrintsNothing()
    {
        pe::FakeTable table(QStringLiteral("T"), {"A"}, {});
        LabelDocument doc;
        pe::setSheet(doc, 3, 1, 50, 30);
        pe::linkToFake(doc, QStringLiteral("T"));
        RecordingSurface s;
        RecordingPrompts prompts;
        Observer obs;
        PrintJobInput i = baseInput();
        // Has no effect with a linked table: the maximum reported is 0, not 5.
        i.count = 5;
        i.keepOpen = true;
        i.startColumn = 2;
        const PrintJobResult r = runPrintJob(doc, s, i, prompts, &obs);
        QVERIFY(r.printed);
        QCOMPARE(r.labelsDrawn, qint64(0));
        QVERIFY(s.calls.isEmpty());
        QCOMPARE(obs.maximum, 0);
        QCOMPARE(QPoint(r.nextColumn, r.nextRow), QPoint(2, 1));
    }

    // The link names a table that does not exist. The job gives up before its first call on the
    // surface, hands the loss of the link back in its answers and leaves the start position as it
    // was.
    void tableThatWillNotOpen()
    {
        pe::FakeTable table(QStringLiteral("T"), {"A"}, {{1}});
        LabelDocument doc;
        pe::setSheet(doc, 3, 1, 50, 30);
        pe::linkToFake(doc, QStringLiteral("Andere"));
        RecordingSurface s;
        RecordingPrompts prompts;
        PrintJobInput i = baseInput();
        i.startColumn = 3;
        const PrintJobResult r = runPrintJob(doc, s, i, prompts);
        QVERIFY(!r.printed);
        QVERIFY(s.calls.isEmpty());
        QVERIFY(r.answers.linkDropped);
        QVERIFY(doc.LinkComplete); // the job only reads the label; applying its answers drops the table
        applyPrintAnswers(doc, r.answers);
        QVERIFY(!doc.LinkComplete);
        QVERIFY(doc.link.DbTable.isEmpty());
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(prompts.messages[0].title, QStringLiteral("Datenbankzugriff-Fehler"));
        // The reason follows on its own line.
        QVERIFY(prompts.messages[0].text.startsWith(QStringLiteral("Fehler beim Öffnen der Datentabelle\r\n")));
        // The reason given by the table source closes the message, after the fixed first line.
        QVERIFY(prompts.messages[0].text.endsWith(QStringLiteral("Tabelle fehlt")));
        QCOMPARE(prompts.messages[0].icon, MsgIcon::Stop);
        QCOMPARE(QPoint(r.nextColumn, r.nextRow), QPoint(3, 1));
    }

    // 40000 records go past the limit of a signed 16-bit number, in the count, in the running
    // number and in the progress maximum.
    void moreThan32767Records()
    {
        QList<QVariantList> rows;
        const int n = 40000;
        rows.reserve(n);
        for (int i = 1; i <= n; ++i)
            rows.append(QVariantList{i});
        pe::FakeTable table(QStringLiteral("T"), {"Nr"}, rows);
        LabelDocument doc;
        pe::setSheet(doc, 3, 8, 70, 37);
        pe::linkToFake(doc, QStringLiteral("T"));
        doc.add(pe::text(TextNumber, "1"));
        doc.add(pe::text(TextDatabase, "Nr", 0, 5));
        RecordingSurface s;
        RecordingPrompts prompts;
        Observer obs;
        const PrintJobResult r = runPrintJob(doc, s, baseInput(), prompts, &obs);
        QCOMPARE(r.labelsDrawn, qint64(n));
        QCOMPARE(obs.maximum, n);
        const QStringList texts = pe::printed(s);
        QCOMPARE(texts.size(), 2 * n);
        // Each label prints two texts, the running number first, so label k has its number at
        // index 2 * (k - 1); this is label 32768.
        QCOMPARE(texts[2 * 32767], QStringLiteral("32768"));
        QCOMPARE(texts.last(), QString::number(n));
        QCOMPARE(texts[texts.size() - 2], QString::number(n));
        // A sheet holds 3 * 8 = 24 labels. 40000 / 24 gives 1666 full pages; the 16 labels left
        // over are closed by EndDoc, which is not counted here.
        QCOMPARE(s.pagesEnded, n / 24);
    }

    // Which records print and how many labels each: a table of six with a quantity field.
    void chosenRecordsAndCopies_data()
    {
        QTest::addColumn<QString>("records");
        QTest::addColumn<QString>("copiesField");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("messages"); // title: words of the text

        QTest::newRow("all, one each") << "" << "" << QStringList{"A", "B", "C", "D", "E", "F"} << QStringList{};
        // Record 3 lies in both ranges and prints once. The order written in the selection does
        // not count: 5 comes last although it is named first.
        QTest::newRow("overlapping ranges print once, in table order")
            << "5; 2-3; 3-4; 1" << "" << QStringList{"A", "B", "C", "D", "E"} << QStringList{};
        QTest::newRow("open end") << "4-" << "" << QStringList{"D", "E", "F"} << QStringList{};
        QTest::newRow("two runs") << "1-2; 4-5" << "" << QStringList{"A", "B", "D", "E"} << QStringList{};
        // Two expected wordings under one title: both must be found in the same single message.
        QTest::newRow("beyond the end: a note with the labels printed")
            << "5-9" << "" << QStringList{"E", "F"}
            << QStringList{"Label drucken:Die Tabelle hat 6 Datensätze", "Label drucken:Gedruckt: 2 Label"};
        QTest::newRow("nothing within the table") << "8-" << "" << QStringList{}
            << QStringList{"Label drucken:Gedruckt: 0 Label"};
        // 1, 0, Null, 3, text, "2": 0 and Null print none without a word; the text is named.
        QTest::newRow("copies from a field")
            << "" << "menge" << QStringList{"A", "D", "D", "D", "F", "F"}
            << QStringList{"Fehler beim Druck:Datensatz 5 (\"x\")"};
        // The selection is applied first, then the quantities: records 2 and 3 have 0 and Null, so
        // only D is left, three times.
        QTest::newRow("copies of chosen records") << "2-4" << "Menge" << QStringList{"D", "D", "D"}
            << QStringList{};
    }

    void chosenRecordsAndCopies()
    {
        QFETCH(QString, records);
        QFETCH(QString, copiesField);
        QFETCH(QStringList, names);
        QFETCH(QStringList, messages);
        pe::FakeTable table(QStringLiteral("Lager"), {"Name", "Menge"},
                            {{"A", 1}, {"B", 0}, {"C", QVariant()}, {"D", 3}, {"E", "x"}, {"F", "2"}});
        LabelDocument doc;
        pe::setSheet(doc, 3, 8, 50, 30);
        pe::linkToFake(doc, QStringLiteral("Lager"));
        doc.add(pe::text(TextDatabase, "Name"));
        RecordingSurface s;
        RecordingPrompts prompts;
        Observer obs;
        PrintJobInput in = baseInput();
        // An empty text parses to a selection of all records. The result is dereferenced
        // unchecked, so each text in the table has to be a valid selection.
        in.records = *RecordSelection::parse(records);
        in.copiesField = copiesField;
        const PrintJobResult r = runPrintJob(doc, s, in, prompts, &obs);
        QVERIFY(r.printed);
        QCOMPARE(pe::printed(s), names);
        // The progress maximum counts labels, not records: six records with quantities give 6 only
        // because 1 + 3 + 2 does.
        QCOMPARE(obs.maximum, int(names.size()));
        QCOMPARE(r.labelsDrawn, qint64(names.size()));
        QStringList seen;
        for (const auto &m : prompts.messages)
            seen << m.title + ": " + m.text;
        // Expected entries with the same title belong to one message, so the number of distinct
        // titles is compared, not the number of entries.
        QSet<QString> titles; // one message of each kind
        for (const QString &m : messages)
            titles << m.section(':', 0, 0);
        QCOMPARE(prompts.messages.size(), titles.size());
        for (const QString &m : messages) {
            // Splits at the first colon only; the words may hold another, as in "Gedruckt: 2
            // Label".
            const QString title = m.section(':', 0, 0), words = m.section(':', 1);
            QVERIFY2(std::any_of(prompts.messages.begin(), prompts.messages.end(),
                                 [&](const auto &p) { return p.title == title && p.text.contains(words); }),
                     qPrintable(seen.join(" | ")));
        }
    }

    // Chosen records with copies continue on the sheet from the start position, and a
    // kept-open document takes the next job on the next free label.
    void chosenRecordsWithStartAndKeptOpen()
    {
        pe::FakeTable table(QStringLiteral("T"), {"Nr", "Menge"}, {{1, 1}, {2, 2}, {3, 1}, {4, 1}});
        LabelDocument doc;
        pe::setSheet(doc, 2, 2, 50, 30);
        pe::linkToFake(doc, QStringLiteral("T"));
        doc.add(pe::text(TextDatabase, "Nr"));
        doc.add(pe::text(TextNumber, "1", 0, 5));
        RecordingSurface s;
        RecordingPrompts prompts;
        PrintJobInput in = baseInput();
        // From (2,1) three slots of the 2 x 2 sheet are left, just enough for the 2 + 1 copies.
        // The page is therefore ended and the next job starts at (1,1).
        in.startColumn = 2;
        in.keepOpen = true;
        in.records = *RecordSelection::parse("2-3");
        in.copiesField = "Menge";
        PrintJobResult r = runPrintJob(doc, s, in, prompts);
        // Record 2 twice, record 3 once; the running number counts the labels.
        QCOMPARE(pe::printed(s), (QStringList{"2", "1", "2", "2", "3", "3"}));
        QCOMPARE(pe::events(s), (QStringList{"50,0", "0,30", "50,30", "NewPage"}));
        QCOMPARE(QPoint(r.nextColumn, r.nextRow), QPoint(1, 1));
        QVERIFY(s.documentOpen());

        in.startColumn = r.nextColumn;
        in.startRow = r.nextRow;
        in.keepOpen = false;
        in.records = *RecordSelection::parse("4");
        r = runPrintJob(doc, s, in, prompts);
        // The surface still holds the first job's six texts and four events, which are skipped
        // here. The running number starts again at 1 with each job, although the document is the
        // same.
        QCOMPARE(pe::printed(s).mid(6), (QStringList{"4", "1"}));
        QCOMPARE(pe::events(s).mid(4), (QStringList{"0,0", "EndDoc"}));
        QVERIFY(prompts.messages.isEmpty());
    }

    // A quantity field that the table lacks stops the job before anything is drawn. Printing one
    // label each instead would give wrong amounts without a word.
    void missingCopiesFieldRefusesTheJob()
    {
        pe::FakeTable table(QStringLiteral("T"), {"Nr"}, {{1}, {2}});
        LabelDocument doc;
        pe::setSheet(doc, 2, 2, 50, 30);
        pe::linkToFake(doc, QStringLiteral("T"));
        doc.add(pe::text(TextDatabase, "Nr"));
        RecordingSurface s;
        RecordingPrompts prompts;
        PrintJobInput in = baseInput();
        in.copiesField = "Menge";
        const PrintJobResult r = runPrintJob(doc, s, in, prompts);
        QVERIFY(!r.printed);
        QVERIFY(r.copiesFieldMissing);
        QVERIFY(s.calls.isEmpty());
        QVERIFY(doc.LinkComplete); // the link itself is fine
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(prompts.messages[0].title, QStringLiteral("Fehler beim Druck"));
        QVERIFY(prompts.messages[0].text.contains("\"Menge\""));
        // The dialog's count says the same without printing.
        QString why;
        // No plan comes back and `why` is filled with the very text the job showed, so both ways
        // report the same reason.
        QVERIFY(!planLinkedPrint(doc, {}, "Menge", &why));
        QCOMPARE(why, prompts.messages[0].text);
        // Without a quantity field each record gives one label. Of "2-5" only record 2 exists in a
        // table of two, hence one label from one record.
        const auto plan = planLinkedPrint(doc, *RecordSelection::parse("2-5"), QString(), &why);
        QVERIFY(plan);
        QCOMPARE(recordPlanLine(*plan), QStringLiteral("1 Label aus 1 von 2 Datensätzen; Nummern über 2 entfallen"));
    }

    // The labels are drawn, but closing the document fails. That shows in `delivered` and in a
    // single message.
    void endDocFailureIsReported()
    {
        LabelDocument doc;
        pe::setSheet(doc, 2, 2, 50, 30);
        RecordingSurface s;
        s.endDocResult = false;
        RecordingPrompts prompts;
        const PrintJobResult r = runPrintJob(doc, s, baseInput(), prompts);
        QVERIFY(!r.delivered);
        QCOMPARE(titled(prompts, QStringLiteral("Fehler beim Druck")), 1);
    }

private:
    // With both borders at 0 the expected positions are the sheet's own: the first label of a
    // sheet without margins is at "0,0".
    static PrintJobInput baseInput()
    {
        PrintJobInput i;
        i.borderLeft = i.borderTop = 0;
        return i;
    }
};

// The generated moc code included below needs the full class definition, as the class is declared
// in this source file and not in a header.
QTEST_MAIN(TestPrintJob)
#include "tst_printjob.moc"
