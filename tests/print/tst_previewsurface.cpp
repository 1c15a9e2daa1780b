// SPDX-License-Identifier: GPL-2.0-or-later
// The print preview: the same pages as the printer gets, the document left as
// it was, and a page drawn as the whole paper with the unused slots faint.
#include "support_printengine.h"

#include "labeldocument.h"
#include "previewsurface.h"
#include "printerdocument.h"
#include "printjob.h"
#include "recordingsurface.h"
#include "settings.h"
#include "userprompts.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A 3 x 2 sheet of 60 x 40 mm labels, each with a frame, a running number, a
// prompted text and a code of the running number.
void fill(LabelDocument &doc)
{
    pe::setSheet(doc, 3, 2, 60, 40, 12, 20, 4, 6);
    doc.add(pe::text(1, QStringLiteral("Nr. #"), 3, 2));
    doc.add(pe::text(3, QStringLiteral("Frage"), 3, 12));
    FrameObject f;
    f.Left = 1;
    f.Top = 1;
    f.Width = 50;
    f.Height = 30;
    doc.add(f);
    BarcodeObject c;
    c.Kind = QStringLiteral(" 1");
    c.Caption = QStringLiteral("4711");
    c.Left = 5;
    c.Top = 20;
    c.ShowText = false; // its place follows the surface's own text metrics
    doc.add(c);
}

// Drawing calls with their page, in order.
QStringList drawn(const RecordingSurface &s)
{
    QStringList out;
    for (const auto &c : s.calls)
        if (c.op == QLatin1String("Print") || c.op == QLatin1String("Box") || c.op == QLatin1String("Line")
            || c.op == QLatin1String("FilledBox"))
            out << QStringLiteral("p%1 ").arg(c.page) + RecordingSurface::format(c);
    return out;
}

PrintTarget sheetTarget(const QTemporaryDir &dir) { return PrintTarget{QString(), dir.filePath("out.pdf")}; }

} // namespace

class TestPreviewSurface : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        SettingsStore::setFolder(m_dir.path());
    }

    void pagesAreThePrintedPages_data()
    {
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("pages");
        QTest::newRow("part sheet, then a whole one") << QPoint(2, 2) << 8 << 2;
        QTest::newRow("within one sheet") << QPoint(1, 1) << 4 << 1;
        QTest::newRow("ends on the bottom-right slot") << QPoint(1, 1) << 6 << 1;
    }
    void pagesAreThePrintedPages()
    {
        QFETCH(QPoint, start);
        QFETCH(int, count);
        QFETCH(int, pages);
        PrintJobInput in;
        in.startColumn = start.x();
        in.startRow = start.y();
        in.count = count;
        in.border = true;

        LabelDocument printedDoc, previewDoc, pdfDoc;
        for (LabelDocument *d : {&printedDoc, &previewDoc, &pdfDoc})
            fill(*d);
        RecordingPrompts prompts;
        prompts.fixedInputAnswer = QStringLiteral("Antwort");

        PreviewSurface preview(sheetTarget(m_dir), in.borderLeft, in.borderTop);
        RecordingSurface printer;
        printer.scaleWidth = preview.ScaleWidth();
        printer.scaleHeight = preview.ScaleHeight();
        printer.twipsPerPixel = preview.TwipsPerPixelX();
        runPrintJob(printedDoc, printer, in, prompts);
        const PrintJobResult r = runPreviewJob(previewDoc, preview, in, prompts);
        QCOMPARE(r.labelsDrawn, qint64(count));

        // Played onto a recorder, the preview's pages are the job's own calls.
        RecordingSurface replay;
        replay.twipsPerPixel = preview.TwipsPerPixelX();
        preview.playAll(replay);
        QCOMPARE(drawn(replay), drawn(printer));
        QCOMPARE(preview.pageCount(), pages);

        // And as many pages as the PDF gets.
        PrinterDocument pdf(sheetTarget(m_dir));
        runPrintJob(pdfDoc, pdf, in, prompts);
        QCOMPARE(pdf.pageCount(), pages);
        QCOMPARE(pdf.origin(), preview.origin());
        QCOMPARE(preview.printableArea().size(), QSizeF(pdf.ScaleWidth(), pdf.ScaleHeight()));
    }

    void previewLeavesTheDocumentAsItWas()
    {
        LabelDocument doc;
        fill(doc);
        const DocumentState before = doc.state();
        RecordingPrompts prompts;
        prompts.inputAnswers = {QStringLiteral("erste"), QStringLiteral("zweite")};
        PrintJobInput in;
        in.count = 2;
        PreviewSurface preview(sheetTarget(m_dir), 6, 6);
        const PrintJobResult r = runPreviewJob(doc, preview, in, prompts);

        QCOMPARE(prompts.inputs.size(), 2);
        QCOMPARE(prompts.inputs[1].preset, QStringLiteral("erste")); // within the job as when printing
        QVERIFY(doc.state() == before);
        QCOMPARE(r.answers.texts.value(2), QStringLiteral("zweite"));

        // The next preview asks with the document's own text again.
        PreviewSurface again(sheetTarget(m_dir), 6, 6);
        runPreviewJob(doc, again, in, prompts);
        QCOMPARE(prompts.inputs[2].preset, QStringLiteral("Frage"));
    }

    void pageIsTheWholePaperWithUnusedSlotsFaint()
    {
        LabelDocument doc;
        fill(doc);
        for (int i : doc.indices(KindText))
            doc.remove({KindText, i});
        RecordingPrompts prompts;
        PrintJobInput in;
        in.count = 1;
        in.borderLeft = 5;
        in.borderTop = 4;
        PreviewSurface preview(sheetTarget(m_dir), in.borderLeft, in.borderTop);
        runPreviewJob(doc, preview, in, prompts);
        QCOMPARE(preview.pageCount(), 1);

        const QImage img = preview.renderPage(0, 150);
        QCOMPARE(img.size(), QSize(1240, 1754)); // A4 at 150 dpi
        const auto px = [](double mm) { return int(mm * 150 / 25.4 + 0.5); };
        const auto darkest = [&](double xMm, double y0Mm, double y1Mm) {
            int best = 255;
            for (int y = px(y0Mm); y <= px(y1Mm); ++y)
                for (int x = px(xMm) - 1; x <= px(xMm) + 1; ++x)
                    best = std::min(best, qGray(img.pixel(x, y)));
            return best;
        };
        // The frame of label (1, 1): 12 + 1 mm from the paper's left edge.
        QVERIFY(darkest(13, 25, 45) < 80);
        // Slot (2, 1) stayed free: its left edge, 12 + 60 + 4 mm in, light grey.
        const int freeEdge = darkest(76, 25, 45);
        QVERIFY2(freeEdge > 150 && freeEdge < 240, qPrintable(QString::number(freeEdge)));
        QCOMPARE(qGray(img.pixel(px(100), px(40))), 255); // inside the free slot
        QCOMPARE(qGray(preview.renderPage(0, 150, false).pixel(px(76), px(30))), 255); // without marks
    }
};

QTEST_MAIN(TestPreviewSurface)
#include "tst_previewsurface.moc"
