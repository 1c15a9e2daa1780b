// SPDX-License-Identifier: GPL-2.0-or-later
// The batch run's rules, with the program's part scripted: what is printed how
// often, where a run stops and what it reports.

#include "batchrun.h"
#include "labeldocument.h"

#include <QtTest>

namespace {

// Entry paths name what loading gives: "ok", "linked", "bad", "lost".
// A print fails for "refuse" labels count 7; the cancel mark is set after `cancelAfter` prints.
struct ScriptedSteps : BatchSteps {
    // runBatch gets a reference to this same document, so what load() sets here is what the run
    // sees.
    LabelDocument doc;
    QStringList log;
    int prints = 0;
    // A negative value switches the cancel mark off, since cancelled() tests for >= 0 first; 0
    // would cancel before the first print.
    int cancelAfter = -1;

    BatchLoad load(int index, const BatchEntry &e) override
    {
        // Logged before the outcome is chosen, so an entry that fails to load still leaves "load
        // n" with no "begin n" after it.
        log << QStringLiteral("load %1").arg(index);
        // Assigned on each load, not just set for "linked", so the mark of one entry does not
        // carry over to the next.
        doc.LinkComplete = e.path == u"linked";
        if (e.path == u"bad")
            return BatchLoad::Unreadable;
        if (e.path == u"lost")
            return BatchLoad::LinkLost;
        return BatchLoad::Ready;
    }
    void beginEntry(int index, const BatchEntry &, qint64 n) override
    {
        log << QStringLiteral("begin %1 x%2").arg(index).arg(n);
    }
    PrintJobResult printOnce(qint64 labels) override
    {
        ++prints;
        log << QStringLiteral("print %1").arg(labels);
        PrintJobResult r;
        r.printed = labels != 7;
        // A refused job counts no labels: in the "refuse" row the total is 0 + 3 x 2 = 6.
        r.labelsDrawn = r.printed ? labels : 0;
        return r;
    }
    // Compares the prints made so far, so with cancelAfter 2 the mark first shows after the second
    // print, in the middle of an entry that asks for three.
    bool cancelled() override { return cancelAfter >= 0 && prints >= cancelAfter; }
};

} // namespace

// Each data row gives the entry paths and the expected log, label total and flags; rules() runs
// them through ScriptedSteps and compares all three.
class TestBatchRun : public QObject {
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
};

void TestBatchRun::rules_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<bool>("stopAtUnreadable");
    QTest::addColumn<int>("cancelAfter");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<qint64>("labels");
    QTest::addColumn<QString>("flags"); // u: unreadable, s: stopped, l: link lost, n: not printed, c: cancelled

    // Every entry: 2 labels, 3 prints (7 labels for "refuse").
    QTest::newRow("prints each file its number of times")
        << QStringList{"ok", "ok"} << false << -1
        << QStringList{"load 0", "begin 0 x3", "print 2", "print 2", "print 2",
                       "load 1", "begin 1 x3", "print 2", "print 2", "print 2"}
        << qint64(12) << "";
    QTest::newRow("a linked label prints once")
        << QStringList{"linked"} << false << -1 << QStringList{"load 0", "begin 0 x1", "print 2"} << qint64(2) << "";
    QTest::newRow("an unreadable file is passed over")
        << QStringList{"bad", "ok"} << false << -1
        << QStringList{"load 0", "load 1", "begin 1 x3", "print 2", "print 2", "print 2"} << qint64(6) << "u";
    QTest::newRow("or ends the run")
        << QStringList{"ok", "bad", "ok"} << true << -1
        << QStringList{"load 0", "begin 0 x3", "print 2", "print 2", "print 2", "load 1"} << qint64(6) << "us";
    // stopAtUnreadable is on here, yet the run is expected to go on: a lost link does not count as
    // an unreadable file.
    QTest::newRow("a lost database prints nothing of that file")
        << QStringList{"lost", "linked"} << true << -1
        << QStringList{"load 0", "load 1", "begin 1 x1", "print 2"} << qint64(2) << "l";
    QTest::newRow("a refused job ends that file's prints")
        << QStringList{"refuse", "ok"} << false << -1
        << QStringList{"load 0", "begin 0 x3", "print 7", "load 1", "begin 1 x3", "print 2", "print 2", "print 2"}
        << qint64(6) << "n";
    QTest::newRow("cancel ends the run")
        << QStringList{"ok", "ok"} << false << 2
        << QStringList{"load 0", "begin 0 x3", "print 2", "print 2"} << qint64(4) << "c";
}

void TestBatchRun::rules()
{
    QFETCH(QStringList, paths);
    QFETCH(bool, stopAtUnreadable);
    QFETCH(int, cancelAfter);
    QFETCH(QStringList, log);
    QFETCH(qint64, labels);
    QFETCH(QString, flags);

    QList<BatchEntry> entries;
    // Labels per print come second and the number of prints third, so an "ok" entry adds 3 x 2 = 6
    // labels.
    for (const QString &p : paths)
        entries.append({p, p == u"refuse" ? 7 : 2, 3});
    ScriptedSteps steps;
    steps.cancelAfter = cancelAfter;
    const BatchRunResult r = runBatch(entries, steps.doc, steps, stopAtUnreadable);
    QCOMPARE(steps.log, log);
    QCOMPARE(r.labelsDrawn, labels);
    QString got;
    // The letters are gathered in the fixed order u, s, l, n, c, so a row must spell its flags
    // that way: "us", not "su". The first pair names its type because the bare braces after it
    // cannot be deduced.
    for (const auto &[flag, set] : {std::pair{'u', r.unreadable}, {'s', r.stopped}, {'l', r.linkLost},
                                    {'n', r.notPrinted}, {'c', r.cancelled}})
        if (set)
            got += QLatin1Char(flag);
    QCOMPARE(got, flags);
}

QTEST_MAIN(TestBatchRun)
#include "tst_batchrun.moc"
