// SPDX-License-Identifier: GPL-2.0-or-later
// The painter surface on a bitmap canvas (where ink lands for mm coordinates)
// and the printer document spooling to PDF (lazy pages, discard, target file).
#include "support_printengine.h"

#include "labelpicture.h"
#include "paintersurface.h"
#include "printerdocument.h"
#include "printjob.h"
#include "recordingsurface.h"
#include "settings.h"
#include "spoolfolder.h"
#include "userprompts.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Draws through PainterSurface and PrinterDocument with coordinates in mm and checks the result,
// either as dark pixels of a QImage or as the pages, words and files of a finished PDF. The bitmap
// tests put a QPainter on canvas(), draw through a surface and let inkMm() turn pixels back into
// mm. The PDF tests draw on a PrinterDocument, call EndDoc() and look at the file afterwards,
// partly through pdfinfo and pdftotext. Dpi, canvas() and inkMm() share one scale and have to
// change together. TMPDIR and HOME belong to the whole process, so a test that redirects them
// affects everything that runs until the old value returns.
constexpr double Dpi = 254; // 10 pixels per mm

// The default 100 x 60 mm becomes 1000 x 600 pixels. The surfaces in the tests are given the same
// size in mm, so a coordinate within it stays on the image.
QImage canvas(int wMm = 100, int hMm = 60)
{
    QImage img(wMm * 10, hMm * 10, QImage::Format_RGB32);
    img.fill(Qt::white);
    // 10000 dots per metre are 10 per mm, so the image's own resolution agrees with the Dpi handed
    // to the surfaces.
    img.setDotsPerMeterX(10000);
    img.setDotsPerMeterY(10000);
    return img;
}

// Bounding box of all non-white pixels, in mm.
QRectF inkMm(const QImage &img)
{
    // The bounds start inverted, so the first dark pixel sets all four. x1 stays -1 if there is
    // none.
    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.height(); ++y) {
        // Reading a row as QRgb needs an image of 32 bits per pixel, which the RGB32 format of
        // canvas() provides.
        const QRgb *row = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        // The threshold is mid-grey: faint antialiased edges do not widen the box, while a
        // saturated red (grey value 87) still counts as ink.
        for (int x = 0; x < img.width(); ++x)
            if (qGray(row[x]) < 128) {
                x0 = std::min(x0, x); x1 = std::max(x1, x);
                y0 = std::min(y0, y); y1 = std::max(y1, y);
            }
    }
    // Without ink the result is a null rectangle, so isValid() tells whether anything was drawn.
    if (x1 < 0)
        return {};
    // The last pixel belongs to the box, hence the + 1: dark columns 100 to 399 give a left edge
    // of 10 mm and a width of 30 mm, not 29.9.
    return QRectF(x0 / 10.0, y0 / 10.0, (x1 - x0 + 1) / 10.0, (y1 - y0 + 1) / 10.0);
}

// Asks pdfinfo for the number of pages. A missing program, a timeout and output without a "Pages:"
// line all give -1, which no expected count equals, so the calling test fails rather than passing
// unchecked.
int pdfPages(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    if (!p.waitForFinished(30000))
        return -1;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// The words of a PDF with their boxes in points, one "word x0 y0 x1 y1" a line.
QStringList wordBoxes(const QString &pdf)
{
    // An empty list stands for a failure as well as for a PDF without words. A caller that
    // compares two lists therefore has to check their size too.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return {};
    // Captures 1 to 4 are the edges in the order left, top, right, bottom, and capture 5 is the
    // word. The minus sign is allowed because a word may begin beyond the page's edge.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"([-\\d.]+)\" yMax=\"([-\\d.]+)\">([^<]*)<"));
    QStringList out;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // Hundredths of a point: far below what a printer shows.
        QString line = m.captured(5);
        // Appends the four edges behind the word, so that one string comparison covers both text
        // and place. An xMin of 93.5433 becomes " 93.54".
        for (int i = 1; i <= 4; ++i)
            line += QStringLiteral(" %1").arg(m.captured(i).toDouble(), 0, 'f', 2);
        out << line;
    }
    return out;
}

} // namespace

class TestPainterSurface : public QObject {
    Q_OBJECT
    QTemporaryDir m_settings;
    // Shared by the tests for their output. Each test picks file names of its own, because a file
    // left by an earlier one stays until the test object is destroyed.
    QTemporaryDir m_out;

private slots:
    void initTestCase()
    {
        // Runs once before the other tests, so that surfaces and documents are created with the
        // settings folder already pointing at the temporary one.
        QStandardPaths::setTestModeEnabled(true);
        SettingsStore::setFolder(m_settings.path());
    }

    // The expected ink is in mm. The lines are 0.1 high because their thinnest trace is one pixel.
    // The ellipses have their centre at (50, 30) and a longer semi-axis of 20: the aspect 0.5
    // gives 40 x 20 from (30, 20), the aspect 2 gives 20 x 40 from (40, 10). The offset (3, 4)
    // moves the line's start from (10, 5) to (13, 9).
    void shapesLandInMillimetres_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QRectF>("ink");
        QTest::newRow("horizontal line") << "line" << QRectF(10, 5, 30, 0.1);
        QTest::newRow("filled box") << "filledbox" << QRectF(20, 10, 15, 8);
        QTest::newRow("box outline") << "box" << QRectF(20, 10, 15, 8);
        QTest::newRow("wide ellipse") << "wide" << QRectF(30, 20, 40, 20);
        QTest::newRow("tall ellipse") << "tall" << QRectF(40, 10, 20, 40);
        QTest::newRow("with an origin offset") << "offset" << QRectF(13, 9, 30, 0.1);
    }

    void shapesLandInMillimetres()
    {
        QFETCH(QString, shape);
        QFETCH(QRectF, ink);
        QImage img = canvas();
        {
            // The block ends the painter before inkMm() reads the image. The same pattern returns
            // in the tests below.
            QPainter p(&img);
            PainterSurface s(&p, Dpi, Dpi, QSizeF(100, 60));
            if (shape == "line") {
                s.Line(10, 5, 40, 5, ColorBlack);
            } else if (shape == "offset") {
                s.setOrigin(3, 4);
                s.Line(10, 5, 40, 5, ColorBlack);
            } else if (shape == "filledbox") {
                s.FilledBox(20, 10, 35, 18, ColorBlack);
            } else if (shape == "box") {
                s.Box(20, 10, 35, 18, ColorBlack);
            } else if (shape == "wide") {
                s.Circle(50, 30, 20, ColorBlack, 0.5); // r is the horizontal semi-axis
            } else {
                s.Circle(50, 30, 20, ColorBlack, 2); // r is the vertical semi-axis
            }
        }
        const QRectF got = inkMm(img);
        // At 10 pixels per mm this allows two pixels for the position and three for the size,
        // enough for pen width and rounding but not for a wrong scale or origin.
        QVERIFY2(qAbs(got.left() - ink.left()) <= 0.2 && qAbs(got.top() - ink.top()) <= 0.2
                     && qAbs(got.width() - ink.width()) <= 0.3 && qAbs(got.height() - ink.height()) <= 0.3,
                 qPrintable(QStringLiteral("ink %1,%2 %3x%4").arg(got.left()).arg(got.top()).arg(got.width()).arg(got.height())));
    }

    // A code's boxes drawn as one fill (a linear code's bars in units of their
    // height) cover the pixels the boxes drawn one by one cover, and leave the
    // painter's pen, brush and transform as they were.
    void codeBoxesAsOneByOne_data()
    {
        // The boxes are in the code's own units, and sy is the mm per unit downwards. The rows
        // cover bars of equal height, the same bars 2.5 units lower, bars of two heights (20 and
        // 18) and modules that start at different heights.
        QTest::addColumn<QList<QRectF>>("boxes");
        QTest::addColumn<double>("sy");
        const QList<QRectF> bars{{0, 0, 2, 15.6409083}, {3, 0, 1, 15.6409083}, {6, 0, 1, 15.6409083},
                                 {11, 0, 3, 15.6409083}, {44, 0, 2, 15.6409083}};
        QList<QRectF> lower;
        for (const QRectF &b : bars)
            lower << b.translated(0, 2.5);
        QTest::newRow("bars of one height") << bars << 0.2259500;
        QTest::newRow("bars below the top") << lower << 0.31;
        QTest::newRow("guard bars longer") << QList<QRectF>{{0, 0, 1, 20}, {2, 0, 1, 20}, {4, 0, 2, 18}, {8, 0, 1, 20}}
                                           << 0.33;
        QTest::newRow("matrix modules") << QList<QRectF>{{0, 0, 7, 1}, {0, 1, 1, 5}, {6, 1, 1, 5}, {2, 2, 3, 3}, {9, 4, 2, 1}}
                                        << 0.3149606;
    }

    void codeBoxesAsOneByOne()
    {
        QFETCH(QList<QRectF>, boxes);
        QFETCH(double, sy);
        // These values keep edges off the pixel grid, where two ways of rounding would differ. The
        // bar at 3 units starts at 10.37 + 3 * 0.22595 = 11.04785 mm, which is pixel 110.48 before
        // the painter's own shift.
        constexpr double x = 10.37, y = 5.21, sx = 0.2259500;
        QImage once = canvas(), each = canvas();
        {
            QPainter p(&once);
            // Pen, brush and transform get unusual values first, so that a surface which resets
            // them to defaults instead of restoring them is noticed.
            const QPen pen(Qt::red, 3);
            p.setPen(pen);
            p.setBrush(Qt::green);
            p.translate(1, 2);
            const QTransform world = p.worldTransform();
            PainterSurface s(&p, Dpi, Dpi, QSizeF(100, 60));
            s.FilledBoxes(boxes, x, y, sx, sy, ColorBlack);
            QCOMPARE(p.pen(), pen);
            QCOMPARE(p.brush(), QBrush(Qt::green));
            QCOMPARE(p.worldTransform(), world);
        }
        {
            QPainter p(&each);
            // The same shift as for the first image, in pixels. Without it the two images could
            // not be equal.
            p.translate(1, 2);
            PainterSurface s(&p, Dpi, Dpi, QSizeF(100, 60));
            // Spells out the mapping that FilledBoxes has to follow: a corner at (u, v) in units
            // lies at (x + u * sx, y + v * sy) in mm.
            for (const QRectF &b : boxes)
                s.FilledBox(x + b.left() * sx, y + b.top() * sy, x + b.right() * sx, y + b.bottom() * sy, ColorBlack);
        }
        // Two blank canvases would be equal too, so the comparison counts only once there is ink.
        QVERIFY(inkMm(once).isValid());
        QCOMPARE(once, each);
    }

    // Every surface keeps the current position by the same rule: the painter
    // surface and the recording fake used by the rendering tests agree on it,
    // with a painter and without one.
    void currentPositionAgrees_data()
    {
        // The expected points follow from the start (3, 4) set in the test. A picture leaves that
        // point alone, and a tab to column 1 changes x and keeps y at 4.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QPointF>("after");
        QTest::newRow("line ends at its end") << "line" << QPointF(30, 25);
        QTest::newRow("box at its second corner") << "box" << QPointF(30, 25);
        QTest::newRow("filled box likewise") << "filledbox" << QPointF(30, 25);
        QTest::newRow("circle at its centre") << "circle" << QPointF(40, 20);
        QTest::newRow("picture leaves it") << "picture" << QPointF(3, 4);
        QTest::newRow("tab to column 1 is the left edge") << "tab" << QPointF(0, 4);
    }
    void currentPositionAgrees()
    {
        QFETCH(QString, op);
        QFETCH(QPointF, after);
        QImage img = canvas();
        QPainter p(&img);
        PainterSurface painted(&p, Dpi, Dpi, QSizeF(100, 60));
        // A surface without a painter has nothing to draw on but still has to move its position,
        // as code that only measures relies on it.
        PainterSurface noPainter(nullptr, Dpi, Dpi, QSizeF(100, 60));
        RecordingSurface recorded;
        QImage black(10, 10, QImage::Format_RGB32);
        black.fill(Qt::black);
        const LabelPicture pic = LabelPicture::fromImage(black);
        // The calls go through the base class, so the three surfaces run exactly the same
        // statements.
        for (DrawingSurface *s : {static_cast<DrawingSurface *>(&painted), static_cast<DrawingSurface *>(&noPainter),
                                  static_cast<DrawingSurface *>(&recorded)}) {
            // Back to a start that none of the shapes ends at. Otherwise a surface that does not
            // move could pass with the position left from before.
            s->CurrentX = 3;
            s->CurrentY = 4;
            if (op == u"line")
                s->Line(10, 5, 30, 25, ColorBlack);
            else if (op == u"box")
                s->Box(10, 5, 30, 25, ColorBlack);
            else if (op == u"filledbox")
                s->FilledBox(10, 5, 30, 25, ColorBlack);
            else if (op == u"circle")
                s->Circle(40, 20, 10, ColorBlack, 0.5);
            else if (op == u"picture")
                s->PaintPicture(pic, 50, 30, 5.0, 5.0);
            else if (op == u"tab")
                s->Tab(1);
            QCOMPARE(QPointF(s->CurrentX, s->CurrentY), after);
        }
        // The painter has to finish before the image is read. The surface still holds a pointer to
        // it and must not draw after this.
        p.end();
        QVERIFY(op == u"tab" || inkMm(img).isValid()); // the painter surface did draw
    }

    // Draws two equal boxes that differ in FillStyle and samples the middle of each: pixel (200,
    // 200) is (20, 20) mm in the first, pixel (600, 200) is (60, 20) mm in the second. Style 1
    // leaves the inside untouched even though FillColor is set, style 0 fills it.
    void boxFillFollowsFillStyle()
    {
        QImage img = canvas();
        {
            QPainter p(&img);
            PainterSurface s(&p, Dpi, Dpi, QSizeF(100, 60));
            // The red part sits in the lowest byte, the reverse of Qt's 0xRRGGBB, where this
            // number would be blue.
            s.FillColor = 0x0000FF; // red
            s.FillStyle = 1;
            s.Box(10, 10, 30, 30, ColorBlack);
            s.FillStyle = 0;
            s.Box(50, 10, 70, 30, ColorBlack);
        }
        QCOMPARE(img.pixelColor(200, 200), QColor(Qt::white));
        QCOMPARE(img.pixelColor(600, 200), QColor(Qt::red));
    }

    void textCellTopLeftAndMetrics()
    {
        QImage img = canvas();
        // Declared outside the block because the ink is compared with them after the painter has
        // ended.
        double w = 0, h = 0;
        {
            QPainter p(&img);
            PainterSurface s(&p, Dpi, Dpi, QSizeF(100, 60));
            s.FontName = QStringLiteral("DejaVu Sans");
            s.FontSize = 20;
            s.CurrentX = 10;
            s.CurrentY = 10;
            w = s.TextWidth(QStringLiteral("HHHH"));
            h = s.TextHeight(QStringLiteral("HHHH"));
            // With false the position stays on the line and moves right by the text's width, so a
            // following Print continues there.
            s.Print(QStringLiteral("HHHH"), false);
            QVERIFY(qAbs(s.CurrentX - (10 + w)) < 1e-9);
            // An empty text with true ends the line: x returns to 0, not to the 10 where the text
            // began, and y moves down by one full text height.
            s.Print(QString(), true);
            QCOMPARE(s.CurrentX, 0.0);
            QVERIFY(qAbs(s.CurrentY - (10 + h)) < 1e-9);
        }
        // 20 pt is about 7 mm; the letters sit inside the cell below its top-left.
        QVERIFY(h > 6 && h < 10);
        const QRectF ink = inkMm(img);
        // The ink begins up to 1 mm right of the cell, since a letter has some blank space at its
        // side. For the same reason the right edge below gets 1.5 mm of play.
        QVERIFY(ink.left() >= 10 && ink.left() < 11);
        QVERIFY(ink.top() > 10 && ink.bottom() < 10 + h);
        QVERIFY(qAbs(ink.right() - (10 + w)) < 1.5);
    }

    void fontSizeIsIndependentOfResolution()
    {
        // Neither surface has a painter, so this measures text by the resolution alone, once as
        // for a screen and once as for a printer.
        PainterSurface a(nullptr, 96, 96, QSizeF(100, 100)), b(nullptr, 1200, 1200, QSizeF(100, 100));
        for (PainterSurface *s : {&a, &b}) {
            s->FontName = QStringLiteral("DejaVu Sans");
            s->FontSize = 10;
        }
        const QString t = QStringLiteral("Etikettendrucker 12345");
        // Widths in mm may differ by 5 percent, because glyph sizes rounded to whole pixels weigh
        // more at 96 dpi than at 1200.
        QVERIFY(qAbs(a.TextWidth(t) / b.TextWidth(t) - 1) < 0.05);
        QVERIFY(qAbs(a.TextHeight(t) / b.TextHeight(t) - 1) < 0.05);
        // An inch has 1440 twips: 1440 / 1200 = 1.2.
        QCOMPARE(b.TwipsPerPixelX(), 1.2);
    }

    void pictureOwnSizeOrStretched()
    {
        QImage pic(48, 24, QImage::Format_RGB32); // its own size follows the screen's resolution
        pic.fill(Qt::black);
        const LabelPicture lp = LabelPicture::fromImage(pic);
        // The expected size is taken from the picture itself, as a fixed number of mm would hold
        // for one screen resolution only.
        const QSizeF natural = lp.naturalSizeMm();
        QImage img = canvas();
        {
            QPainter p(&img);
            PainterSurface s(&p, Dpi, Dpi, QSizeF(100, 60));
            QVERIFY(s.PaintPicture(lp, 5, 5));
            // An empty picture is reported with false. It is drawn at the same spot, so the size
            // check below would also notice stray ink from it.
            QVERIFY(!s.PaintPicture(LabelPicture(), 5, 5));
        }
        QRectF ink = inkMm(img);
        QVERIFY(qAbs(ink.width() - natural.width()) < 0.3 && qAbs(ink.height() - natural.height()) < 0.3);
        // A new canvas, because ink of the first picture would otherwise be part of the measured
        // box.
        img = canvas();
        {
            QPainter p(&img);
            PainterSurface s(&p, Dpi, Dpi, QSizeF(100, 60));
            // Width and height are taken as given: the 2:1 picture is stretched to 4:1 instead of
            // keeping its proportions.
            QVERIFY(s.PaintPicture(lp, 5, 5, 40.0, 10.0));
        }
        ink = inkMm(img);
        QVERIFY(qAbs(ink.width() - 40) < 0.3 && qAbs(ink.height() - 10) < 0.3);
    }

    // The printable area is the A4 sheet less the offsets: 210 - 4 = 206 and 297 - 7 = 290 mm. In
    // landscape the sheet's sides swap but the offsets do not, giving 297 - 4 = 293 and 210 - 7 =
    // 203.
    void pdfAreaStartsAtTheOffsets()
    {
        PrinterDocument d(PrintTarget{QString(), m_out.filePath("a.pdf")});
        d.setOffsets(4, 7);
        QVERIFY(qAbs(d.ScaleWidth() - 206) < 0.01);
        QVERIFY(qAbs(d.ScaleHeight() - 290) < 0.01);
        QVERIFY(d.setOrientation(2));
        QVERIFY(qAbs(d.ScaleWidth() - 293) < 0.01);
        QVERIFY(qAbs(d.ScaleHeight() - 203) < 0.01);
        // Setting offsets and orientation and asking for the size must not open a document, since
        // the orientation cannot change once one is open.
        QVERIFY(!d.documentOpen());
    }

    // Negative offsets (a printer that starts printing left of or above the paper's
    // edge) still put mm (0, 0) at the offsets, not at the paper's corner.
    void pdfAreaFollowsNegativeOffsets()
    {
        PrinterDocument d(PrintTarget{QString(), m_out.filePath("neg.pdf")});
        d.setOffsets(-2, -3.5);
        // A negative offset enlarges the area: 210 + 2 = 212 and 297 + 3.5 = 300.5 mm.
        QVERIFY(qAbs(d.ScaleWidth() - 212) < 0.01);
        QVERIFY(qAbs(d.ScaleHeight() - 300.5) < 0.01);
        QCOMPARE(d.origin(), QPointF(-2, -3.5));
    }

    // Qt measures dashes in pen widths; at a printer's resolution they must keep
    // their length in mm rather than shrink into a grey solid line.
    void dashesKeepTheirLengthAtAnyResolution_data()
    {
        // The numbers are the surface's DrawStyle values. One dash and one gap are measured, so
        // each pattern is judged by its beginning.
        QTest::addColumn<int>("style");
        QTest::newRow("dash") << 1;
        QTest::newRow("dot") << 2;
        QTest::newRow("dash-dot") << 3;
        QTest::newRow("dash-dot-dot") << 4;
    }

    void dashesKeepTheirLengthAtAnyResolution()
    {
        QFETCH(int, style);
        // Length in mm of the first dash and the gap after it along a line at y = 2 mm.
        auto firstDashAndGap = [style](int pxPerMm) {
            QImage img(60 * pxPerMm, 4 * pxPerMm, QImage::Format_RGB32);
            img.fill(Qt::white);
            {
                QPainter p(&img);
                PainterSurface s(&p, pxPerMm * 25.4, pxPerMm * 25.4, QSizeF(60, 4));
                s.DrawStyle = style;
                s.Line(0, 2, 60, 2, ColorBlack);
            }
            // Folds the image into one row: a column counts as ink if any of its pixels is dark.
            // The line's thickness and exact height then do not matter.
            QList<bool> ink(img.width(), false);
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (qGray(img.pixel(x, y)) < 128)
                        ink[x] = true;
            // Three scans in a row: past blank columns to the dash, past the dash, past the gap. A
            // solid line runs to the image's edge in the second scan, which leaves a gap of 0 and
            // fails the check below.
            int x = 0;
            while (x < img.width() && !ink[x]) ++x;
            const int dash0 = x;
            while (x < img.width() && ink[x]) ++x;
            const int gap0 = x;
            while (x < img.width() && !ink[x]) ++x;
            return QPointF(double(gap0 - dash0) / pxPerMm, double(x - gap0) / pxPerMm);
        };
        // 4 and 48 pixels per mm are about 102 and 1219 dpi. One pixel of the coarse image is 0.25
        // mm, so the gap limit of 0.2 asks for at least one blank column and the tolerance of 0.3
        // allows for little more than one.
        const QPointF low = firstDashAndGap(4), high = firstDashAndGap(48);
        QVERIFY2(low.y() > 0.2 && high.y() > 0.2,
                 qPrintable(QStringLiteral("gaps %1 / %2 mm").arg(low.y()).arg(high.y())));
        QVERIFY2(qAbs(low.x() - high.x()) < 0.3 && qAbs(low.y() - high.y()) < 0.3,
                 qPrintable(QStringLiteral("dash %1 / %2, gap %3 / %4 mm")
                                .arg(low.x()).arg(high.x()).arg(low.y()).arg(high.y())));
    }

    void pdfPagesAreLazy_data()
    {
        // NewPage only ends the current page; the next one begins with the next drawing. So a
        // NewPage at the end adds nothing, and two in a row count as one.
        QTest::addColumn<QString>("script"); // d draw, n NewPage
        QTest::addColumn<int>("pages");
        QTest::newRow("one page") << "d" << 1;
        QTest::newRow("NewPage then end: no blank page") << "dn" << 1;
        QTest::newRow("two pages") << "dnd" << 2;
        QTest::newRow("NewPage twice in a row") << "dnnd" << 2;
        QTest::newRow("three pages, ends on NewPage") << "dndndn" << 3;
    }

    void pdfPagesAreLazy()
    {
        QFETCH(QString, script);
        QFETCH(int, pages);
        const QString out = m_out.filePath(QStringLiteral("lazy-%1.pdf").arg(script));
        PrinterDocument d(PrintTarget{QString(), out});
        for (QChar c : script) {
            if (c == 'd')
                d.Line(10, 10, 50, 10, ColorBlack);
            else
                d.NewPage();
        }
        // Each script begins with a drawing, which is what opens the document. From here to
        // EndDoc() the orientation is fixed and a change is refused with false.
        QVERIFY(d.documentOpen());
        QVERIFY(!d.setOrientation(2)); // not while a document is open
        QCOMPARE(d.pageCount(), pages);
        QVERIFY2(d.EndDoc(), qPrintable(d.lastError()));
        QVERIFY(!d.documentOpen());
        QCOMPARE(d.lastOutputPath(), out);
        // Counts the pages in the file itself, independently of the document's own pageCount().
        QCOMPARE(pdfPages(out), pages);
    }

    void endedDocumentIsOrdinaryAndRestartsAtTop()
    {
        const QString out = m_out.filePath("ordinary.pdf");
        // A fixed umask makes the result independent of the user's: a file created with 0666
        // becomes 0644, which others can read. Under a umask of 077 the check could not hold.
        const mode_t old = ::umask(022);
        PrinterDocument d(PrintTarget{QString(), out});
        // Starts away from the top, so that the return to (0, 0) after EndDoc() is visible.
        d.CurrentY = 40;
        d.Print(QStringLiteral("x"), true);
        QVERIFY2(d.EndDoc(), qPrintable(d.lastError()));
        ::umask(old);
        // Readable by others as any file the user writes, not private like the spool.
        QVERIFY(QFile::permissions(out) & QFileDevice::ReadOther);
        QCOMPARE(d.CurrentX, 0.0);
        QCOMPARE(d.CurrentY, 0.0);
    }

    void killDocLeavesNothing()
    {
        const QString out = m_out.filePath("killed.pdf");
        // Other programs may spool at the same time: look in a folder of our own.
        const QByteArray oldTmp = qgetenv("TMPDIR");
        // Has to be set before spoolFolder() is asked and before the document opens its spool.
        qputenv("TMPDIR", QFile::encodeName(m_out.path()));
        // A failing QVERIFY returns from the function at once, so the restoring is tied to the
        // scope. A null value means the variable was not set, which differs from set but empty.
        const auto restore = qScopeGuard([&] {
            if (oldTmp.isNull())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", oldTmp);
        });
        const QDir spools(spoolFolder());
        const QStringList spoolsBefore = spools.entryList({"spool-*"});
        PrinterDocument d(PrintTarget{QString(), out});
        d.Line(1, 1, 5, 5, ColorBlack);
        d.NewPage();
        d.Line(1, 1, 5, 5, ColorBlack);
        // Both pages go into a single spool file, so there is exactly one more than before.
        QCOMPARE(spools.entryList({"spool-*"}).size(), spoolsBefore.size() + 1);
        d.KillDoc();
        QVERIFY(!d.documentOpen());
        // EndDoc() without an open document succeeds and writes nothing. Code that always ends its
        // document can do so after KillDoc() too.
        QVERIFY(d.EndDoc()); // nothing open: nothing to hand on
        QVERIFY(!QFile::exists(out));
        QCOMPARE(spools.entryList({"spool-*"}), spoolsBefore);
    }

    void unwritableTargetFailsAndKeepsTheLabels()
    {
        // The folders in this path do not exist and are not created, so handing over the finished
        // PDF fails although the spooling went well.
        const QString out = m_out.filePath("fehlt/ordner/x.pdf");
        // The labels go to the documents folder, where later jobs leave them.
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(m_out.filePath("home")));
        const auto restore = qScopeGuard([&] { qputenv("HOME", oldHome); });
        PrinterDocument d(PrintTarget{QString(), out});
        d.Line(1, 1, 5, 5, ColorBlack);
        // The result is false even though the labels are kept elsewhere, because they did not
        // reach the file that was asked for.
        QVERIFY(!d.EndDoc());
        QVERIFY(!QFile::exists(out));
        QVERIFY2(d.lastError().contains(QStringLiteral("Ordner")), qPrintable(d.lastError()));
        // Takes the kept file's path out of the message: section with -1 gives what follows the
        // phrase, and chopped(1) drops the one character after the path. Changing the wording of
        // that message breaks this line.
        const QString kept = d.lastError().section(QStringLiteral("Die Label liegen in der Datei "), -1).chopped(1);
        QVERIFY2(kept.startsWith(m_out.filePath("home/")) && QFile::exists(kept), qPrintable(d.lastError()));
        QFile::remove(kept);
    }

    void spoolThatCannotBeCreatedIsNoSuccess()
    {
        const QByteArray old = qgetenv("TMPDIR");
        // A file where the temporary folder should be: nothing can be created in it.
        QFile blocker(m_out.filePath("kein-ordner"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("TMPDIR", QFile::encodeName(blocker.fileName()));
        const QString out = m_out.filePath("nie.pdf");
        PrinterDocument d(PrintTarget{QString(), out});
        d.Line(1, 1, 5, 5, ColorBlack);
        // With no spool to draw into, PaintPicture returns false instead of pretending to have
        // drawn.
        QVERIFY(!d.PaintPicture(LabelPicture::fromImage(QImage(2, 2, QImage::Format_RGB32)), 1, 1));
        if (old.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", old);
        // TMPDIR is valid again by now, yet EndDoc() still fails: the error from opening the spool
        // is remembered until the document is ended.
        QVERIFY(!d.EndDoc());
        QVERIFY(!d.lastError().isEmpty());
        QVERIFY(!QFile::exists(out));
        // The next document starts afresh.
        d.Line(1, 1, 5, 5, ColorBlack);
        QVERIFY2(d.EndDoc(), qPrintable(d.lastError()));
        QVERIFY(QFile::exists(out));
    }

    // A PDF file chosen in "Drucker-Setup": every job, listing or labels, gets a file
    // of its own and names it; a file already there stays as it was.
    void chosenPdfIsNeverReplaced()
    {
        const QString out = m_out.filePath(QStringLiteral("gewaehlt.pdf"));
        // Occupies the first number that would be tried, so the jobs have to skip from the plain
        // name to -3.
        QFile old(m_out.filePath(QStringLiteral("gewaehlt-2.pdf")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("frueher");
        old.close();
        RecordingPrompts prompts;
        PrintTarget target{QString(), out};
        // Marks the file as the user's choice. The test covers this case, in which each job gets a
        // new name and a message.
        target.pdfChosenByUser = true;
        PrinterDocument d(target, &prompts);
        QStringList written;
        // One document object serves all three jobs, so the name must be worked out anew per job:
        // gewaehlt.pdf is free for the first and taken by it for the second.
        for (int job = 0; job < 3; ++job) {
            d.Line(1, 1, 5, 5, ColorBlack);
            QVERIFY2(d.EndDoc(), qPrintable(d.lastError()));
            written << d.lastOutputPath();
        }
        QCOMPARE(written, (QStringList{out, m_out.filePath(QStringLiteral("gewaehlt-3.pdf")),
                                       m_out.filePath(QStringLiteral("gewaehlt-4.pdf"))}));
        for (const QString &f : written)
            QCOMPARE(pdfPages(f), 1);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("frueher"));
        QCOMPARE(prompts.messages.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(prompts.messages[i].icon, MsgIcon::Information);
            // The path has to stand on a line of its own in the message, between two line ends.
            QVERIFY2(prompts.messages[i].text.contains(QStringLiteral("\r\n") + written[i] + QStringLiteral("\r\n")),
                     qPrintable(prompts.messages[i].text));
        }
    }

    // The number goes before the last extension and counting starts at 2, going on to the first
    // free name. Earlier dots belong to the name: lager.2026.pdf gives lager.2026-2.pdf. Without
    // an extension the number is simply appended.
    void unusedPdfName_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringList{} << "a.pdf" << "a.pdf";
        QTest::newRow("taken") << QStringList{"a.pdf"} << "a.pdf" << "a-2.pdf";
        QTest::newRow("number taken too") << QStringList{"a.pdf", "a-2.pdf"} << "a.pdf" << "a-3.pdf";
        QTest::newRow("dots in the name") << QStringList{"lager.2026.pdf"} << "lager.2026.pdf" << "lager.2026-2.pdf";
        QTest::newRow("no extension") << QStringList{"liste"} << "liste" << "liste-2";
    }

    void unusedPdfName()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, asked);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        for (const QString &name : existing) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Both sides are full paths: the folder is kept and the file name alone changes.
        QCOMPARE(PrinterDocument::unusedPdfName(dir.filePath(asked)), dir.filePath(expected));
    }

    // Texts drawn again from kept glyph runs land where a fresh layout puts them:
    // fixed texts, values that repeat and values seen once, in several fonts and
    // alignments, more fonts than are kept resolved and more texts than one
    // generation of the cache holds.
    void keptTextsPrintAsLaidOut()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("poppler-utils missing");
        QList<QVariantList> rows;
        // Chosen to be hard on text layout: an umlaut, kerned pairs, ligatures, trailing blanks
        // and a text that is nothing but a blank.
        const QStringList names{QStringLiteral("Müller"), QStringLiteral("AVAWAY Tef"), QStringLiteral("fi ffl"),
                                QStringLiteral("Öztürk  "), QStringLiteral(" ")};
        // Every third row appends its number to the name, which gives values seen once (row 3
        // prints "Öztürk  3"), while the other rows repeat the five plain names. Every fourth row
        // has no Ort, so empty values are mixed in.
        for (int i = 0; i < 900; ++i)
            rows << QVariantList{i, names[i % 5] + (i % 3 ? QString() : QString::number(i)),
                                 i % 4 ? QVariant(QStringLiteral("Köln")) : QVariant()};
        pe::FakeTable table(QStringLiteral("T"), {QStringLiteral("Nr"), QStringLiteral("Name"), QStringLiteral("Ort")},
                            rows);
        LabelDocument doc;
        pe::setSheet(doc, 3, 8, 70, 37);
        pe::linkToFake(doc, QStringLiteral("T"));
        doc.add(pe::text(4, QStringLiteral("Name"), 5, 3));
        TextObject right = pe::text(4, QStringLiteral("Ort"), 65, 9);
        right.Alignment = 1;
        right.FontBold = true;
        doc.add(right);
        TextObject centred = pe::text(4, QStringLiteral("Nr"), 35, 15);
        centred.Alignment = 2;
        centred.FontItalic = true;
        centred.FontSize = 7;
        doc.add(centred);
        TextObject underlined = pe::text(1, QStringLiteral("007"), 50, 15);
        underlined.FontUnderline = true;
        doc.add(underlined);
        TextObject again = pe::text(4, QStringLiteral("Name"), 5, 30); // the same values in another font
        again.FontName = QStringLiteral("DejaVu Serif");
        again.FontSize = 12;
        doc.add(again);
        // The sizes run from 6 to 15 and the two families alternate, so the ten texts share their
        // wording but no two share a font. A cache that looked at the text alone would mix them
        // up.
        for (int i = 0; i < 10; ++i) { // more fonts than the surface keeps, one text in all
            TextObject fixed = pe::text(0, QStringLiteral("Absender"), 3 + 6 * i, 20 + i % 3 * 3);
            fixed.FontSize = 6 + i;
            fixed.FontName = i % 2 ? QStringLiteral("DejaVu Serif") : QStringLiteral("DejaVu Sans");
            doc.add(fixed);
        }

        // Indexed by the loop's bool: boxes[1] is the run with kept glyph runs, boxes[0] the one
        // laid out afresh.
        QStringList boxes[2];
        for (bool kept : {true, false}) {
            RecordingPrompts prompts;
            const QString pdf = m_out.filePath(kept ? "kept.pdf" : "fresh.pdf");
            PrinterDocument printer(PrintTarget{QString(), pdf}, &prompts);
            printer.setShapedTextCache(kept);
            PrintJobInput in;
            in.borderLeft = in.borderTop = 0;
            runPrintJob(doc, printer, in, prompts);
            // A message would mean that the job met a problem, and two runs with the same problem
            // could still match.
            QVERIFY(prompts.messages.isEmpty());
            boxes[kept] = wordBoxes(pdf);
        }
        // Keeps two empty or cut-off lists from passing as equal. The ten fixed texts alone give
        // 9000 words over 900 records, and the other objects bring the total above 11700.
        QVERIFY(boxes[0].size() > 900 * 13);
        QCOMPARE(boxes[1], boxes[0]);
    }

    // On a bitmap (the designer's view repaints, the export) a text drawn again
    // from its kept glyph runs covers the same pixels as when it was laid out.
    void keptTextsRepaintTheSamePixels_data()
    {
        QTest::addColumn<QString>("font");
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("x");
        // At 10 pixels per mm, x = 5.0 is a whole pixel while 5.37 and 2.21 are 53.7 and 22.1.
        // Reused glyphs that were snapped to whole pixels would differ there.
        QTest::newRow("sans") << "DejaVu Sans" << 10.0 << 5.0;
        QTest::newRow("serif, small, between pixels") << "DejaVu Serif" << 6.5 << 5.37;
        QTest::newRow("large, kerned") << "DejaVu Sans" << 28.0 << 2.21;
    }
    void keptTextsRepaintTheSamePixels()
    {
        QFETCH(QString, font);
        QFETCH(double, size);
        QFETCH(double, x);
        QImage img[2] = {canvas(), canvas()};
        QPainter p;
        // One surface serves both images, since the kept glyph runs live as long as it does. The
        // first pass lays the text out, the second draws it again.
        PainterSurface s(nullptr, Dpi, Dpi, QSizeF(100, 60));
        s.FontName = font;
        s.FontSize = float(size);
        for (QImage &i : img) {
            i.fill(Qt::white);
            p.begin(&i);
            s.setPainter(&p);
            // Print moves the position to the end of the text, so it has to be set again for each
            // pass.
            s.CurrentX = x;
            s.CurrentY = 10.3;
            s.Print(QStringLiteral("AVAWAY Tef Müller 4711"), false);
            p.end();
        }
        QVERIFY(inkMm(img[0]).isValid());
        QCOMPARE(img[1], img[0]);
    }

    void noPrinterPrintsToDocuments()
    {
        // A default printer would receive the job for real, so the test runs only where there is
        // none.
        if (!PrinterDocument::defaultPrinterName().isEmpty())
            QSKIP("a printer is installed here");
        RecordingPrompts prompts;
        // A target with neither printer nor file: the document has to choose a PDF in the
        // documents folder and tell the user its name in one message.
        PrinterDocument d(PrintTarget{}, &prompts);
        d.CurrentX = 10;
        d.CurrentY = 10;
        d.Print(QStringLiteral("Hallo"), false);
        QVERIFY(d.EndDoc());
        const QString out = d.lastOutputPath();
        QVERIFY(out.startsWith(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
        QCOMPARE(pdfPages(out), 1);
        QCOMPARE(prompts.messages.size(), 1);
        QCOMPARE(prompts.messages[0].icon, MsgIcon::Information);
        QVERIFY(prompts.messages[0].text.contains(out));
        // The documents folder is not part of the temporary folders, so the file is removed by
        // hand.
        QFile::remove(out);
    }

    void unknownPrinterFailsAndKeepsThePdf()
    {
        RecordingPrompts prompts;
        PrinterDocument d(PrintTarget{QStringLiteral("gibt-es-nicht-4711"), QString()}, &prompts);
        d.Line(1, 1, 5, 5, ColorBlack);
        // The PDF is finished but cannot be handed to the printer. EndDoc() reports the failure,
        // lastOutputPath() still names the kept file, and the error text gives both the printer
        // and that path.
        QVERIFY(!d.EndDoc());
        QVERIFY(d.lastError().contains(QStringLiteral("gibt-es-nicht-4711")));
        const QString kept = d.lastOutputPath();
        QVERIFY2(QFile::exists(kept), qPrintable(d.lastError()));
        QVERIFY(d.lastError().contains(kept));
        QFile::remove(kept);
    }
};

// Creates the application object that fonts need and runs the private slots in the order of their
// declaration. A slot with a matching _data slot runs once per row.
QTEST_MAIN(TestPainterSurface)
#include "tst_paintersurface.moc"
