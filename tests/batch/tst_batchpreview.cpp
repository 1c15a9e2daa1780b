// SPDX-License-Identifier: GPL-2.0-or-later
// The batch printer's print preview: the run's sheets shown before printing,
// and "drucken" printing them as "Start" would.
#include "batchwindow.h"
#include "support/controls.h"

#include "frmpreview.h"
#include "labelfile.h"
#include "printertarget.h"
#include "recordingsurface.h"
#include "settings.h"
#include "userprompts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A batch window with its counts and start column already set, on a surface and prompts that
// record instead of printing or asking. Two benches built from the same files are therefore in the
// same state, and their recordings can be compared. The constructor fills rows 0 and 1, so it
// expects two files.
struct Bench {
    RecordingSurface surface;
    RecordingPrompts prompts;
    int setupCalls = 0;
    // Declared last, so the window is destroyed while the surface and prompts it was built on
    // still exist.
    std::unique_ptr<BatchWindow> w;
    Bench(const QStringList &files)
    {
        w = std::make_unique<BatchWindow>(surface, prompts);
        // Counts the call and answers true in one expression.
        w->setPrintSetup([this] { return ++setupCalls > 0; });
        control<QSpinBox>(w.get(), "txtPbLeft")->setValue(0);
        control<QSpinBox>(w.get(), "txtPbTop")->setValue(0);
        control<QCheckBox>(w.get(), "chkPrintBorder")->setChecked(true);
        control<QSpinBox>(w.get(), "txtXStart")->setValue(2);
        w->addFiles(files);
        auto *grid = control<QTableWidget>(w.get(), "griLBL");
        // 5 labels printed twice and 4 printed once make 10 + 4 = 14 labels.
        grid->item(0, BatchWindow::ColLabels)->setText(" 5");
        grid->item(0, BatchWindow::ColPrints)->setText(" 2");
        grid->item(1, BatchWindow::ColLabels)->setText(" 4");
    }
    QStringList outlines() const
    {
        QStringList out;
        // The page is appended because equal coordinates recur on each sheet.
        for (const auto &c : surface.callsOf("Box"))
            out << RecordingSurface::format(c) + QStringLiteral(" p%1").arg(c.page);
        return out;
    }
};

} // namespace

class TestBatchPreview : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString labelFile(const QString &name)
    {
        LabelDocument doc;
        doc.sheet.LabelsX = 3;
        doc.sheet.LabelsY = 2;
        doc.sheet.LabelWidth = 70;
        doc.sheet.LabelHeight = 36;
        const int t = doc.NewElement(KindText);
        doc.modify<TextObject>(t, [&](TextObject &e) { e.Caption = QStringLiteral("Hallo"); });
        const QString path = m_dir.filePath(name);
        QString error;
        if (!writeLabelFile(doc, path, &error))
            qFatal("fixture: %s", qPrintable(error));
        return path;
    }

private slots:
    void initTestCase()
    {
        // Test mode and a folder of its own keep the user's settings out of the test.
        QStandardPaths::setTestModeEnabled(true);
        SettingsStore::setFolder(m_dir.filePath("store"));
        currentPrintTarget().pdfPath = m_dir.filePath("nie.pdf"); // the sheet's own paper, no printer
    }

    void previewShowsTheRunAndPrintsItAsStartWould()
    {
        const QStringList files{labelFile("a.LBL"), labelFile("b.LBL")};
        // The reference run, started directly without a preview.
        Bench printed(files);
        printed.w->cmdPrint_clicked();

        Bench b(files);
        auto *preview = control<QPushButton>(b.w.get(), "cmdPreview");
        QCOMPARE(preview->text(), QStringLiteral("Dr&uckvorschau"));
        preview->click();
        auto *window = b.w->findChild<frmPreview *>();
        QVERIFY(window && window->isVisible());
        // 14 labels from column 2 of a 3 x 2 sheet: 5, 6 and 3 labels on three sheets.
        QCOMPARE(window->pageCount(), 3);
        // Up to here the preview has neither asked for the print setup nor drawn on the printing
        // surface; both wait for its print button.
        QCOMPARE(b.setupCalls, 0);
        QVERIFY(b.surface.calls.isEmpty());

        control<QPushButton>(window, "cmdPrint")->click();
        QCOMPARE(b.setupCalls, 1);
        // Without the count, two empty lists would also compare equal.
        QCOMPARE(b.outlines().size(), 14);
        QCOMPARE(b.outlines(), printed.outlines());
        QCOMPARE(b.surface.docsEnded, 1);
        QVERIFY(b.prompts.messages.isEmpty());
    }
};

QTEST_MAIN(TestBatchPreview)
#include "tst_batchpreview.moc"
