// SPDX-License-Identifier: GPL-2.0-or-later
#include "bitmapexport.h"
#include "labeldocument.h"
#include "labelpicture.h"
#include "recordingsurface.h"
#include "settings.h"
#include "support_printengine.h"

#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The tests share one sample label and draw it three ways: onto a recording surface to check calls
// and their order, into an image to check size and pixels, and into a file to check replacing and
// refusing. The temporary folder holds both the settings and the exported files.
class TestBitmapExport : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Fills the caller's document and returns it. The tests rely on these numbers, so a changed
    // position, width or colour here needs the expected values changed too.
    static LabelDocument &sample(LabelDocument &doc)
    {
        pe::setSheet(doc, 3, 8, 70, 37);
        const int f = doc.NewElement(KindFrame);
        doc.modify<FrameObject>(f, [&](FrameObject &e) { e = FrameObject{5, 5, 30, 10, 3, 0, 0x0000FF, ColorWhite}; });
        const int g = doc.NewElement(KindFrame);
        doc.modify<FrameObject>(g, [&](FrameObject &e) { e = FrameObject{60, 20, 30, 10, 2, 2, 0, 0x00FF00}; }); // runs over the right edge
        const int n = doc.NewElement(KindText);
        doc.modify<TextObject>(n, [&](TextObject &e) { e = pe::text(TextNumber, QStringLiteral("007"), 10, 12); });
        // Alignment and anchor are set apart from the Left of 10, so a drawing that went by the
        // anchor of 50 would miss the expected "007@10,12".
        doc.modify<TextObject>(n, [&](TextObject &e) {
            e.Alignment = 1;
            e.AnchorX = 50; // on screen the text stands at its Left
        });
        const int d = doc.NewElement(KindText);
        doc.modify<TextObject>(d, [&](TextObject &e) { e = pe::text(TextDatabase, QStringLiteral("Name"), 10, 20); });
        const int l = doc.NewElement(KindLine);
        // Line style 3 is expected on the surface as drawStyle 2, one less.
        doc.modify<LineObject>(l, [&](LineObject &e) { e = LineObject{QStringLiteral(" 0"), 1, 30, 60, 30, 3, 0}; });
        return doc;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Keeps the settings of whoever runs the test from changing the result, and the test from
        // changing them.
        SettingsStore::setFolder(m_dir.path());
    }

    void drawsWhatTheDesignerShows()
    {
        LabelDocument doc;
        sample(doc);
        RecordingSurface s;
        // The surface takes the sheet's own size, 70 x 37, so one unit is one millimetre.
        s.scaleWidth = 70;
        s.scaleHeight = 37;
        drawLabelForExport(s, doc);
        const QStringList ops = [&] {
            QStringList out;
            for (const auto &c : s.calls)
                out << c.op;
            return out;
        }();
        QCOMPARE(ops.first(), QStringLiteral("FilledBox")); // white ground first
        QCOMPARE(s.calls.first().color, ColorWhite);
        // Frames, then texts, then lines; border widths taken in pixels as they are.
        const auto boxes = s.callsOf("Box");
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].drawWidth, 3);
        QCOMPARE(boxes[0].fillStyle, 1); // white fill: outline only
        const auto circles = s.callsOf("Circle");
        QCOMPARE(circles.size(), 1);
        QCOMPARE(circles[0].drawWidth, 2);
        QCOMPARE(circles[0].fillStyle, 0);
        // The first text must come after the first ellipse, and the last line after the last text;
        // the kinds must not be mixed.
        QVERIFY(ops.indexOf("Print") > ops.indexOf("Circle"));
        QVERIFY(ops.lastIndexOf("Line") > ops.lastIndexOf("Print"));
        // Stored captions at their Left, whatever the kind: nobody is asked anything.
        QStringList texts;
        // Blank prints are left out and the rest become "text@x,y". "007" must appear uncounted
        // and "Name" as the field's name, not a value.
        for (const auto &c : s.callsOf("Print"))
            if (!c.text.trimmed().isEmpty())
                texts << QStringLiteral("%1@%2,%3").arg(c.text).arg(c.args.value(0)).arg(c.args.value(1));
        QCOMPARE(texts, (QStringList{"007@10,12", "Name@10,20"}));
        QCOMPARE(s.callsOf("Line").last().drawStyle, 2);
    }

    void bitmapHasTheLabelsSizeOnScreen()
    {
        LabelDocument doc;
        sample(doc);
        const QImage img = labelBitmap(doc);
        const double ppm = screenPixelsPerMm();
        // At 96 dots per inch a millimetre has about 3.78 pixels: 70 gives 264.6, rounded to 265,
        // and 37 gives 139.8, rounded to 140.
        QCOMPARE(img.size(), QSize(qRound(70 * ppm), qRound(37 * ppm)));
        if (qFuzzyCompare(ppm, 96 / 25.4))
            QCOMPARE(img.size(), QSize(265, 140)); // 15 twips per pixel
        // The ellipse running over the edge is cut off by the canvas, not moved.
        QCOMPARE(img.pixelColor(img.width() - 1, qRound(25 * ppm)), QColor(0, 255, 0));
        QCOMPARE(img.pixelColor(0, 0), QColor(Qt::white));
    }

    void fileIsReplacedOrLeftAlone()
    {
        LabelDocument doc;
        sample(doc);
        const QString path = m_dir.filePath("label.bmp");
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Three bytes that are no bitmap: if the export left them in place, the image read back
        // below would be null and its size would not match.
        old.write("alt");
        old.close();
        QString error;
        QVERIFY2(exportLabelBitmap(doc, path, &error), qPrintable(error));
        // Naming the format makes the reader take the file as BMP, so another format under this
        // name would fail.
        QImage back(path, "BMP");
        QCOMPARE(back.size(), labelBitmap(doc).size());

        const QString missing = m_dir.filePath("fehlt/label.bmp");
        QVERIFY(!exportLabelBitmap(doc, missing, &error));
        QVERIFY(error.contains(QStringLiteral("nicht vorhanden")));
        // A refused export must leave nothing behind, neither the file nor its folder.
        QVERIFY(!QFile::exists(missing));
        QVERIFY(!exportLabelBitmap(doc, m_dir.path(), &error)); // a folder is no file
        QVERIFY(error.contains(QStringLiteral("Ordner")));
    }
};

QTEST_MAIN(TestBitmapExport)
#include "tst_bitmapexport.moc"
