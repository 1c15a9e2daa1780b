// SPDX-License-Identifier: GPL-2.0-or-later
// The slow readers of a label share one budget of time: many pictures that each
// fit alone stop the label together, with a message naming them; a step within
// another is paid once; a job's budget spans the labels read in it.
#include "dao_internal.h"
#include "labeldocument.h"
#include "labelfile.h"
#include "labelpicture.h"
#include "readbudget.h"
#include "userprompts.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A reader that takes `step` ms of the fake clock each time it looks at it:
// every picture costs the same, however fast the machine is.
struct SlowClock {
    qint64 now = 0;
    qint64 step = 100;
    ReadBudget::Clock clock()
    {
        return [this] { return now += step; };
    }
};
} // namespace

class TestReadBudget : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // A label of n pictures, each its own file.
    QString labelOfPictures(int n)
    {
        LabelDocument doc;
        for (int i = 0; i < n; ++i) {
            const QString file = m_dir.filePath(QStringLiteral("bild%1.bmp").arg(i));
            QImage img(4, 4, QImage::Format_RGB32);
            img.fill(Qt::red);
            if (!img.save(file, "BMP"))
                qFatal("cannot write %s", qPrintable(file));
            const int p = doc.NewElement(KindPicture);
            doc.modify<PictureObject>(p, [&](PictureObject &o) {
                o.FileName = file;
                o.Left = o.Top = 1;
                o.Width = o.Height = 5;
                o.Stretch = true;
                o.picture = LabelPicture::fromImage(img);
            });
        }
        const QString path = m_dir.filePath(QStringLiteral("bilder%1.LBL").arg(n));
        QString error;
        if (!writeLabelFile(doc, path, &error))
            qFatal("%s", qPrintable(error));
        return path;
    }

private slots:
    void sharedByAllPictures_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<bool>("read");
        QTest::newRow("one") << 1 << true;
        QTest::newRow("five fit together") << 5 << true;
        QTest::newRow("eight do not") << 8 << false;
    }
    void sharedByAllPictures()
    {
        QFETCH(int, pictures);
        QFETCH(bool, read);
        const QString path = labelOfPictures(pictures);
        SlowClock slow;
        RecordingPrompts prompts;
        LabelReadContext ctx;
        ctx.prompts = &prompts;
        ctx.readMillis = 550; // each picture takes 100
        ctx.readClock = slow.clock();
        LabelDocument doc;
        QCOMPARE(readLabelFile(path, doc, ctx) == ReadResult::Read, read);
        if (read) {
            QCOMPARE(doc.elementCount(KindPicture), pictures);
            QVERIFY(prompts.messages.isEmpty());
            return;
        }
        // Nothing half loaded; the message says what took the time.
        QCOMPARE(doc.elementCount(KindPicture), 0);
        QCOMPARE(prompts.messages.size(), 1);
        const QString text = prompts.messages.first().text;
        QVERIFY2(text.contains(QStringLiteral("länger gedauert")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("\"bild0.bmp\"")), qPrintable(text));
    }

    // Labels read within one job spend the job's budget; alone each has its own.
    void jobBudgetSpansLabels()
    {
        const QString path = labelOfPictures(4);
        SlowClock slow;
        RecordingPrompts prompts;
        LabelReadContext ctx;
        ctx.prompts = &prompts;
        ctx.readMillis = 550;
        ctx.readClock = slow.clock();
        LabelDocument doc;
        QCOMPARE(readLabelFile(path, doc, ctx), ReadResult::Read);
        QCOMPARE(readLabelFile(path, doc, ctx), ReadResult::Read);
        {
            ReadBudgetScope job(550, slow.clock());
            QCOMPARE(readLabelFile(path, doc, ctx), ReadResult::Read);
            QCOMPARE(readLabelFile(path, doc, ctx), ReadResult::Refused);
        }
        QVERIFY(!ReadBudget::current());
    }

    void stepWithinStepPaidOnce()
    {
        SlowClock slow;
        slow.step = 0;
        ReadBudget budget(1000, slow.clock());
        {
            ReadBudget::Step outer(&budget, QStringLiteral("/daten/kunden.mdb"));
            slow.now += 300;
            {
                ReadBudget::Step inner(&budget, QStringLiteral("/daten/logo.wmf"));
                slow.now += 200;
                QCOMPARE(budget.leftMs(), qint64(500));
            }
            QCOMPARE(budget.leftMs(), qint64(500));
        }
        QCOMPARE(budget.leftMs(), qint64(500));
        // A reader's own limit is cut to what is left, never below a millisecond.
        QCOMPARE(budget.limitMs(8000), qint64(500));
        QCOMPARE(budget.limitMs(200), qint64(200));
        slow.now += 0;
        {
            ReadBudget::Step more(&budget, QStringLiteral("/daten/b.wmf"));
            slow.now += 900;
        }
        QVERIFY(budget.spent());
        QCOMPARE(budget.limitMs(8000), qint64(1));
        QVERIFY(budget.overText().contains(QStringLiteral("\"b.wmf\" (1 Sekunde)")));
    }

    // A database reader in a child process takes no more than is left, and
    // none once the budget is spent.
    void isolatedReaderTakesWhatIsLeft()
    {
        SlowClock slow;
        slow.step = 0;
        ReadBudgetScope job(1000, slow.clock());
        {
            ReadBudget::Step all(&job.budget(), QStringLiteral("bilder.wmf"));
            slow.now += 1000;
        }
        QByteArray result;
        QString error;
        QVERIFY(!dao::detail::runIsolated([] { return QByteArray("x"); }, &result, &error));
        QVERIFY2(error.contains(QStringLiteral("länger gedauert")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestReadBudget)
#include "tst_readbudget.moc"
