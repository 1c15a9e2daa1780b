// SPDX-License-Identifier: GPL-2.0-or-later
// Closing the designer keeps unsaved work in the autosave file without asking,
// and the next start names that copy in the status bar.
#include "support_window.h"

#include "labelfile.h"
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>
#include <QTest>

class TestRecovery : public DesignerTestCase {
    Q_OBJECT

    TestWindow &openSample()
    {
        m_win = startDesigner(m_prompts, m_pickers, {});
        m_pickers.fileAnswers = {writeSampleLabel(m_files.filePath(QStringLiteral("adresse.LBL")))};
        m_win->runCommand(QStringLiteral("Open"));
        return *m_win;
    }
    void addLine(TestWindow &w)
    {
        w.runCommand(QStringLiteral("Line"));
        dropPlaced(w, QPointF(30, 20));
    }

private slots:
    void closingKeepsUnsavedWork_data()
    {
        QTest::addColumn<QString>("steps"); // a: add a line, u: undo, s: save under a new name
        QTest::addColumn<bool>("written");
        QTest::addColumn<int>("objects");
        QTest::newRow("opened, unchanged") << "" << false << 0;
        QTest::newRow("changed") << "a" << true << 4;
        QTest::newRow("changed twice") << "aa" << true << 5;
        QTest::newRow("changed, saved") << "as" << false << 0;
        QTest::newRow("saved, changed again") << "asa" << true << 5;
        QTest::newRow("changed, undone") << "au" << false << 0;
    }
    void closingKeepsUnsavedWork()
    {
        QFETCH(QString, steps);
        QFETCH(bool, written);
        QFETCH(int, objects);
        TestWindow &w = openSample();
        for (QChar step : steps) {
            if (step == u'a')
                addLine(w);
            else if (step == u'u')
                w.undo();
            else if (step == u's') {
                m_pickers.fileAnswers = {m_files.filePath(QStringLiteral("gesichert.LBL"))};
                w.runCommand(QStringLiteral("Save"));
            }
        }
        QCOMPARE(w.hasUnsavedChanges(), written);
        const QString file = MainWindow::autosavePath();
        QVERIFY(w.close());
        QVERIFY(m_prompts.messages.isEmpty()); // nothing is asked
        QCOMPARE(QFile::exists(file), written);
        if (written) {
            LabelDocument back;
            LabelReadContext ctx;
            ctx.prompts = &m_prompts;
            QCOMPARE(readLabelFile(file, back, ctx), ReadResult::Read);
            QCOMPARE(back.ObjectCount, std::int16_t(objects));
            QCOMPARE(back.sheet.LabelWidth, 70.f);
        }
        m_win.reset();

        // The next start says where the copy is, once.
        m_win = startDesigner(m_prompts, m_pickers, {});
        const QString said = m_win->statusBar()->currentMessage();
        QCOMPARE(said, written ? recoveryNoticeText(file) : QString());
        if (written)
            QVERIFY(said.contains(QDir::toNativeSeparators(file)));
        m_win.reset();
        m_win = startDesigner(m_prompts, m_pickers, {});
        QCOMPARE(m_win->statusBar()->currentMessage(), QString());
    }

    // With the status bar switched off the note still shows, and the bar goes again with it.
    void noticeWithoutStatusBar()
    {
        SettingsStore::write(QStringLiteral("General"), QStringLiteral("Statusbar"), QStringLiteral("0"));
        addLine(openSample());
        QVERIFY(m_win->close());
        m_win.reset();
        m_win = startDesigner(m_prompts, m_pickers, {});
        QStatusBar *bar = m_win->statusBar();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->currentMessage(), recoveryNoticeText(MainWindow::autosavePath()));
        bar->clearMessage();
        QVERIFY(!bar->isVisible());
    }

    // A copy that cannot be written is said, and the window stays open once so the label can be saved.
    void failedCopyKeepsTheWindowOnce()
    {
        TestWindow &w = openSample();
        addLine(w);
        const QString file = MainWindow::autosavePath();
        QVERIFY(QDir().mkpath(file)); // a folder where the file should go
        const bool first = w.close();
        const bool second = w.close();
        QDir().rmdir(file);
        QVERIFY(!first);
        QCOMPARE(m_prompts.messages.size(), 1);
        QCOMPARE(m_prompts.messages[0].title, QStringLiteral("Fehler beim Speichern"));
        QVERIFY(m_prompts.messages[0].text.contains(QDir::toNativeSeparators(file)));
        QVERIFY(second);
        QCOMPARE(m_prompts.messages.size(), 1);
        m_win.reset();
        m_win = startDesigner(m_prompts, m_pickers, {});
        QCOMPARE(m_win->statusBar()->currentMessage(), QString());
    }
};

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
