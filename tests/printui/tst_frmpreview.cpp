// SPDX-License-Identifier: GPL-2.0-or-later
// The print dialog's preview: the job's pages in "Druckvorschau", nothing
// changed in the document or the start fields, and "drucken" printing them.
#include "support_prompts.h"
#include "support/controls.h"

#include "frmpreview.h"
#include "frmprint.h"
#include "previewsurface.h"
#include "labeldocument.h"
#include "numberfield.h"
#include "printertarget.h"
#include "recordingsurface.h"
#include "settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Tests the preview window twice: opened from a print dialog whose job is previewed and then
// printed, and alone with three hand-made pages for the page keys and the remembered placement. In
// the first test the recorder takes the printer's place, so an empty call list proves that
// previewing sent nothing to it, and the prompts count how often the user was asked. The placement
// test depends on the settings folder set up at the start, because its second window reads there
// what the first one stored.
class TestFrmPreview : public QObject {
    Q_OBJECT
    QTemporaryDir m_store;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        SettingsStore::setFolder(m_store.path());
        currentPrintTarget().pdfPath = m_store.filePath("nie.pdf"); // the sheet's own paper, no printer
    }

    void previewShowsTheJobAndPrintsIt()
    {
        LabelDocument doc;
        SheetFormat &f = doc.sheet;
        f.LabelsX = 2;
        f.LabelsY = 2;
        f.LabelWidth = 90;
        f.LabelHeight = 130;
        TextObject asked;
        // This kind makes the job ask for a value for each label, so four labels lead to the four
        // inputs counted at the end.
        asked.Kind = QStringLiteral(" 3");
        asked.Caption = QStringLiteral("Frage");
        doc.add(asked);
        AppSettings settings;
        RecordingSurface printer;
        EventPrompts prompts;
        prompts.fixedInputAnswer = QStringLiteral("Antwort");
        frmPrint dlg(doc, settings, printer, prompts);
        dlg.setLabelCount(4);
        dlg.setStartPosition(2, 1);
        dlg.setKeepDocumentOpen(true);
        const DocumentState before = doc.state();

        auto *preview = control<QPushButton>(&dlg, "cmdPreview");
        QCOMPARE(preview->text(), QStringLiteral("&Vorschau"));
        preview->click();

        frmPreview &w = dlg.previewWindow();
        QVERIFY(w.isVisible());
        QCOMPARE(w.windowTitle(), QStringLiteral("Druckvorschau"));
        QCOMPARE(w.pageCount(), 2); // (2,1) (1,2) (2,2), then (1,1) of the next sheet
        QCOMPARE(control<QLabel>(&w, "lblPage")->text(), QStringLiteral("Seite 1 von 2"));
        QVERIFY(printer.calls.isEmpty());
        QVERIFY(doc.state() == before);
        QCOMPARE(control<NumberField>(&dlg, "txtXStart")->intValue(), 2);

        // Zoom and paging draw only the page shown.
        control<QComboBox>(&w, "cmbZoom")->setCurrentIndex(frmPreview::Actual);
        // setCurrentIndex does not emit activated, which Qt keeps for the user's own choice, so
        // the slot is called by hand.
        w.cmbZoom_activated(frmPreview::Actual);
        const QSize actual = w.shownImage().size();
        w.setZoom(frmPreview::FitPage);
        // One smaller side is enough, because fitting a page is bound by either its width or its
        // height.
        QVERIFY(w.shownImage().width() < actual.width() || w.shownImage().height() < actual.height());
        control<QPushButton>(&w, "cmdNextPage")->click();
        QCOMPARE(w.currentPage(), 1);
        QVERIFY(!control<QPushButton>(&w, "cmdNextPage")->isEnabled());

        // "drucken": the pages to the printer, and the job's outcome as after printing.
        control<QPushButton>(&w, "cmdPrint")->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(printer.pagesEnded, 1);
        QCOMPARE(printer.callsOf("EndDoc").size(), 0); // kept open, as the box says
        QVERIFY(printer.documentOpen());
        QCOMPARE(doc.lbl_Text[1].Caption, QStringLiteral("Antwort"));
        // Four labels from (2,1) fill (2,1), (1,2), (2,2) and then (1,1), so the next free place
        // is (2,1) again, equal to the start.
        QCOMPARE(control<NumberField>(&dlg, "txtXStart")->intValue(), 2);
        QCOMPARE(control<NumberField>(&dlg, "txtYStart")->intValue(), 1);
        QCOMPARE(prompts.inputs.size(), 4); // asked while previewing, not again
    }

    // Page keys turn pages wherever the focus is; the window comes back where
    // and as large as the user left it.
    void keysAndPlacement()
    {
        auto pages = std::make_shared<PreviewSurface>();
        for (int i = 0; i < 3; ++i) {
            // NewPage goes between pages, so three rounds leave three pages, numbered 0 to 2.
            if (i > 0)
                pages->NewPage();
            pages->Line(10, 10, 50, 10, 0);
        }
        pages->EndDoc();
        QSize size;
        QPoint where;
        {
            frmPreview w;
            w.setPreview(pages);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // A combo box uses the page keys itself to change its entry, which makes it the
            // hardest place for the window to get them first.
            control<QComboBox>(&w, "cmbZoom")->setFocus();
            const QList<QPair<Qt::KeyboardModifiers, int>> keys = {{Qt::NoModifier, Qt::Key_PageDown},
                                                                  {Qt::NoModifier, Qt::Key_PageDown},
                                                                  {Qt::NoModifier, Qt::Key_PageDown},
                                                                  {Qt::NoModifier, Qt::Key_PageUp},
                                                                  {Qt::ControlModifier, Qt::Key_Home},
                                                                  {Qt::ControlModifier, Qt::Key_End}};
            // Indexes count from 0: the third Page Down stays on the last page, 2, then Page Up
            // gives 1, Ctrl+Home 0 and Ctrl+End 2.
            const QList<int> expected = {1, 2, 2, 1, 0, 2};
            for (int i = 0; i < keys.size(); ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key(keys[i].second), keys[i].first);
                QCOMPARE(w.currentPage(), expected[i]);
            }
            // Size and position must differ from those of a new window, or the comparison below
            // would pass without anything having been stored.
            w.resize(640, 520);
            w.move(w.pos() + QPoint(7, 5));
            size = w.size();
            where = w.pos();
            w.close();
        }
        QVERIFY(SettingsStore::readInt("Windows", "frmPreviewWidth", 0) > 0);
        frmPreview again;
        QCOMPARE(again.size(), size);
        again.setPreview(pages);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        // Compared after the window is exposed, with two pixels of leeway in all for the window
        // system's own placing.
        QVERIFY((again.pos() - where).manhattanLength() <= 2);
    }
};

QTEST_MAIN(TestFrmPreview)
#include "tst_frmpreview.moc"
