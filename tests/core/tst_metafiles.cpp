// SPDX-License-Identifier: GPL-2.0-or-later
// Windows metafiles: their own size in mm, what they draw (hand-built files whose
// pixels are known, and the real fixtures), and damaged or hostile files.
#include "labelpicture.h"
#include "support_wmf.h"
#include "wmfpicture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using wmf::Builder;

namespace {

// The trailing slash matters, since file names are appended directly.
const QString kPictures = QStringLiteral(FIXTURES_DIR "/pictures/");

// 1000 units a side at 1000 units per inch: rendered at 100 px, 10 units a pixel.
QByteArray square(const Builder &b) { return b.placeable(0, 0, 1000, 1000, 1000); }

// A red, unoutlined square over the top left quarter of a 1000-unit picture: pixels 0 to 49 each
// way at 100 px. Other tests damage or extend it.
Builder redQuarter()
{
    Builder b;
    b.nullPen().brush(0, Qt::red).rectangle(0, 0, 500, 500);
    return b;
}

// The white ground makes everything the picture leaves undrawn readable as white. The picture is
// stretched to the whole image, so the default size gives 10 units a pixel for square().
QImage render(const LabelPicture &p, const QSize &size = QSize(100, 100))
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    p.draw(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return img;
}

// StretchDIBits parameters and a 24-bit bitmap header of w x h, drawn at (at, at)
// size x size; the bits are the caller's.
QByteArray dibHead(int w, int h, int at, int size)
{
    // The copy raster operation as two words, low word first, then the pairs in metafile order:
    // height before width and y before x, the reverse of the usual call.
    const QList<int> par{0x0020, 0x00CC, 0, h, w, 0, 0, size, size, at, at};
    // Eleven 16-bit words and a 40-byte bitmap header make 62 bytes. The zero fill also supplies
    // the header fields not set below, among them the compression (none).
    QByteArray out(2 * par.size() + 40, '\0');
    for (int i = 0; i < par.size(); ++i)
        qToLittleEndian<quint16>(quint16(par[i]), out.data() + 2 * i);
    char *dib = out.data() + 2 * par.size();
    qToLittleEndian<quint32>(40, dib);
    qToLittleEndian<qint32>(w, dib + 4);
    // A positive height means that the rows are stored from the bottom up.
    qToLittleEndian<qint32>(h, dib + 8);
    qToLittleEndian<quint16>(1, dib + 12);
    qToLittleEndian<quint16>(24, dib + 14);
    return out;
}

// Counts pixels darker than mid-grey, so the faint edge of smoothed lines is left out. The
// rectangle must lie within the image; its right and bottom are inclusive, as QRect defines them.
int inkIn(const QImage &img, const QRect &r)
{
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(img.pixel(x, y)) < 128;
    return n;
}

} // namespace

// Most tests build a metafile in memory with Builder, load it through a real file as the program
// would, paint it onto a white image and compare single pixels. Data rows hold finished bytes, so
// each test function treats hand-built files and fixtures alike.
class TestMetafiles : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Numbers the files, so that no load overwrites an earlier one.
    int m_files = 0;

    // Returns a null picture for a file the loader refuses, with the reason in error if the caller
    // wants it. A failed write ends the whole program: it would say nothing about the loader, and
    // QVERIFY cannot be used in a function that returns a value.
    LabelPicture load(const QByteArray &bytes, QString *error = nullptr)
    {
        const QString path = m_dir.filePath(QStringLiteral("m%1.wmf").arg(++m_files));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        f.close();
        return loadPictureFile(path, error);
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }

    // Placeable files take their size from the header's bounds and units per inch;
    // plain files from their window, in the units of their mapping mode.
    void sizeInMm_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSizeF>("mm");
        // The width of one screen pixel in mm, for files whose units are pixels.
        const double px = 1 / screenPixelsPerMm();
        Builder drawn = redQuarter();
        // 2880 units at 1440 an inch are 2 inches, or 50.8 mm.
        QTest::newRow("placeable, twips") << drawn.placeable(0, 0, 2880, 1440, 1440) << QSizeF(50.8, 25.4);
        // The extent counts, not the right edge: from -500 to 500 is 1000 units, one inch.
        QTest::newRow("placeable, origin below zero") << drawn.placeable(-500, -250, 500, 250, 1000) << QSizeF(25.4, 12.7);
        QTest::newRow("placeable, bounds right to left") << drawn.placeable(1000, 500, 0, 0, 1000) << QSizeF(25.4, 12.7);
        // Mode 3 has units of 0.01 mm, so 5000 give 50 mm. SetWindowExt takes the height first.
        // The red square's records are spliced in by cutting off the 18-byte header and the 6-byte
        // end record.
        QTest::newRow("plain, hundredths of a mm") << Builder().rec(wmf::SetMapMode, {3}).rec(wmf::SetWindowExt, {2000, 5000}).append(drawn.plain().mid(18).chopped(6)).plain() << QSizeF(50, 20);
        // Twips again, 1440 to the inch, but now from mapping mode 6 instead of a header.
        QTest::newRow("plain, twips") << Builder().rec(wmf::SetMapMode, {6}).rec(wmf::SetWindowExt, {720, 1440}).rectangle(0, 0, 100, 100).plain() << QSizeF(25.4, 12.7);
        QTest::newRow("plain, pixels of its window") << Builder().rec(wmf::SetMapMode, {8}).rec(wmf::SetWindowExt, {48, 96}).rectangle(0, 0, 10, 10).plain() << QSizeF(96 * px, 48 * px);
        // With a viewport given, its 200 x 100 pixels are the size; the window of 1000 x 500 only
        // sets the scale.
        QTest::newRow("plain, pixels of its viewport") << Builder().rec(wmf::SetMapMode, {8}).rec(wmf::SetWindowExt, {500, 1000}).rec(wmf::SetViewportExt, {100, 200}).rectangle(0, 0, 10, 10).plain() << QSizeF(200 * px, 100 * px);
        QFile pillow(kPictures + "pillow_drawing.wmf"), full(kPictures + "wmf2svg_fulltest.wmf");
        QVERIFY(pillow.open(QIODevice::ReadOnly) && full.open(QIODevice::ReadOnly));
        // The bounds are 1369 units each way at 1200 an inch, about 28.98 mm.
        QTest::newRow("fixture: drawing") << pillow.readAll() << QSizeF(1369 / 1200.0 * 25.4, 1369 / 1200.0 * 25.4);
        QTest::newRow("fixture: every record kind") << full.readAll() << QSizeF(279.4, 215.9);
    }
    void sizeInMm()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSizeF, mm);
        QString error;
        const LabelPicture p = load(bytes, &error);
        QVERIFY2(!p.isNull(), qPrintable(error));
        QVERIFY2(qAbs(p.naturalSizeMm().width() - mm.width()) < 0.01 && qAbs(p.naturalSizeMm().height() - mm.height()) < 0.01,
                 qPrintable(QStringLiteral("%1 x %2").arg(p.naturalSizeMm().width()).arg(p.naturalSizeMm().height())));
        // toSize() rounds to whole pixels, as the picture must.
        QCOMPARE(p.pixelSize(), (mm * screenPixelsPerMm()).toSize());
    }

    // What the records draw, at points whose colour follows from the records alone.
    void pixels_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QPoint>>("points");
        QTest::addColumn<QList<QColor>>("colours");
        const QColor w = Qt::white;
        // Points are pixels of a 100 x 100 picture, so record coordinates are divided by 10: the
        // square ends at pixel 50, and 25 and 75 lie well clear of its edge.
        QTest::newRow("rectangle") << square(redQuarter()) << QList<QPoint>{{25, 25}, {75, 75}, {75, 25}} << QList<QColor>{Qt::red, w, w};
        // The point (50, 8) is just inside the top of the circle; (5, 5) is about 64 px from the
        // centre and so outside the radius of 50.
        QTest::newRow("ellipse") << square(Builder().nullPen().brush(0, Qt::blue).ellipse(0, 0, 1000, 1000))
                                 << QList<QPoint>{{50, 50}, {50, 8}, {5, 5}, {95, 95}} << QList<QColor>{Qt::blue, Qt::blue, w, w};
        // Both squares run in the same direction. A point in the inner one is therefore enclosed
        // twice: an even number, which alternate fill leaves open, but not zero, which winding
        // fill paints.
        const QList<QPoint> outer{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, inner{{300, 300}, {700, 300}, {700, 700}, {300, 700}};
        // The record starts with the number of polygons and the point count of each; the
        // coordinates follow, here with x before y.
        QList<int> rings{2, 4, 4};
        for (const QPoint &pt : outer + inner)
            rings << pt.x() << pt.y();
        QTest::newRow("alternate fill leaves the hole") << square(Builder().nullPen().brush(0, Qt::green).rec(wmf::SetPolyFillMode, {1}).rec(wmf::PolyPolygon, rings))
                                                       << QList<QPoint>{{50, 50}, {10, 10}} << QList<QColor>{w, Qt::green};
        QTest::newRow("winding fill closes it") << square(Builder().nullPen().brush(0, Qt::green).rec(wmf::SetPolyFillMode, {2}).rec(wmf::PolyPolygon, rings))
                                               << QList<QPoint>{{50, 50}, {10, 10}} << QList<QColor>{Qt::green, Qt::green};
        // The pen is 100 units wide, so the line covers about pixels 45 to 55: row 53 is black and
        // row 40 white.
        QTest::newRow("wide pen") << square(Builder().pen(0, 100, Qt::black).polygon({{0, 500}, {1000, 500}}, wmf::Polyline))
                                  << QList<QPoint>{{50, 50}, {50, 53}, {50, 40}} << QList<QColor>{Qt::black, Qt::black, w};
        // Counterclockwise from the first radial (3 o'clock) to the second (12 o'clock).
        QTest::newRow("pie") << square(Builder().nullPen().brush(0, Qt::red).rec(wmf::Pie, {0, 500, 500, 1000, 1000, 1000, 0, 0}))
                             << QList<QPoint>{{70, 30}, {30, 30}, {30, 70}, {70, 70}} << QList<QColor>{Qt::red, w, w, w};
        // The clip record lists bottom, right, top and left, so this one keeps the left half of
        // the picture.
        QTest::newRow("clip rectangle") << square(Builder().nullPen().brush(0, Qt::red).rec(wmf::IntersectClipRect, {1000, 500, 0, 0}).rectangle(0, 0, 1000, 1000))
                                        << QList<QPoint>{{25, 50}, {75, 50}} << QList<QColor>{Qt::red, w};
        // Each of the four source pixels fills a quarter of the picture. The points are the
        // centres of the quarters, away from the seams.
        QTest::newRow("bitmap rows top to bottom") << square(Builder().bitmap(0, 0, 1000, 1000, {{Qt::red, Qt::green}, {Qt::blue, Qt::yellow}}))
                                                  << QList<QPoint>{{25, 25}, {75, 25}, {25, 75}, {75, 75}}
                                                  << QList<QColor>{Qt::red, Qt::green, Qt::blue, Qt::yellow};
        // A window whose y runs upwards: the first quadrant of the logical plane is the bottom left.
        QTest::newRow("window with y upwards") << square(Builder().rec(wmf::SetMapMode, {8}).rec(wmf::SetWindowOrg, {1000, 0}).rec(wmf::SetWindowExt, {-1000, 1000})
                                                            .nullPen().brush(0, Qt::red).rectangle(0, 0, 500, 500))
                                              << QList<QPoint>{{25, 75}, {25, 25}, {75, 75}} << QList<QColor>{Qt::red, w, w};
        // A viewport origin moves the drawing within the picture, until the state is restored.
        QTest::newRow("viewport origin, saved and restored") << square(Builder().rec(wmf::SetMapMode, {8}).rec(wmf::SetWindowExt, {1000, 1000}).rec(wmf::SetViewportExt, {100, 100})
                                                                   .nullPen().brush(0, Qt::red).rec(wmf::SaveDC, {}).rec(0x0211, {0, 50}).rectangle(0, 0, 500, 500)
                                                                   .rec(0x0127, {quint16(-1)}).brush(0, Qt::blue).rectangle(0, 500, 500, 1000))
                                                            << QList<QPoint>{{75, 25}, {25, 25}, {25, 75}} << QList<QColor>{Qt::red, w, Qt::blue};
        // The rectangle is three times as wide and high as the bounds. The margin checks in
        // pixels() show that nothing spills over.
        QTest::newRow("drawing beyond the bounds is cut") << Builder().nullPen().brush(0, Qt::red).rectangle(-1000, -1000, 2000, 2000).placeable(0, 0, 1000, 1000, 1000)
                                                         << QList<QPoint>{{50, 50}} << QList<QColor>{Qt::red};
    }
    void pixels()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QPoint>, points);
        QFETCH(QList<QColor>, colours);
        QString error;
        const LabelPicture p = load(bytes, &error);
        QVERIFY2(!p.isNull(), qPrintable(error));
        // Ten pixels of margin on each side of the 100 x 100 target make stray drawing visible.
        // All points are shifted by 10, so (25, 25) is read at (35, 35).
        QImage img(120, 120, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            // The block ends the painter before the pixels are read.
            QPainter painter(&img);
            p.draw(painter, QRectF(10, 10, 100, 100));
        }
        // Colours must match exactly, so new points should keep away from smoothed edges.
        for (int i = 0; i < points.size(); ++i)
            QVERIFY2(img.pixelColor(points[i] + QPoint(10, 10)) == colours[i],
                     qPrintable(QStringLiteral("at %1,%2: %3").arg(points[i].x()).arg(points[i].y()).arg(img.pixelColor(points[i] + QPoint(10, 10)).name())));
        // Nothing outside the target rectangle.
        QCOMPARE(img.pixelColor(5, 5), QColor(Qt::white));
        QCOMPARE(img.pixelColor(115, 115), QColor(Qt::white));
    }

    void hatchedBrush()
    {
        // Style 2 is a hatched brush and pattern 4 a cross of horizontal and vertical lines.
        const LabelPicture p = load(square(Builder().nullPen().brush(2, Qt::black, 4).rectangle(0, 0, 1000, 1000)));
        QVERIFY(!p.isNull());
        const int ink = inkIn(render(p), QRect(0, 0, 100, 100));
        // Of 10000 pixels, 5 to 60 per cent may be dark. The wide range leaves the line spacing
        // open.
        QVERIFY2(ink > 500 && ink < 6000, qPrintable(QString::number(ink))); // lines, not a solid area
    }

    // Text at its reference point by its alignment, in the named font's height.
    void text_data()
    {
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("y");
        QTest::addColumn<QRect>("inkBox"); // where the ink must lie (px)
        // The reference point (100, 100) is pixel (10, 10), so the ink must lie below and to the
        // right of it.
        QTest::newRow("top") << 0 << 100 << QRect(10, 10, 40, 22);
        // The box ends at row 50, where the baseline lies at y = 500; capitals have nothing below
        // it.
        QTest::newRow("baseline") << 24 << 500 << QRect(10, 30, 40, 21);
        // Now row 50 is the bottom of the whole line. The room for descenders lifts the capitals,
        // so the box starts 5 px higher.
        QTest::newRow("bottom") << 8 << 500 << QRect(10, 25, 40, 26);
    }
    void text()
    {
        QFETCH(int, align);
        QFETCH(int, y);
        QFETCH(QRect, inkBox);
        // A negative font height means the character height without the extra leading: 200 units,
        // 20 px here.
        const LabelPicture p = load(square(Builder().font(-200, "Arial").rec(wmf::SetTextColor, Builder::rgb(Qt::black))
                                               .rec(wmf::SetTextAlign, {align}).textOut(100, y, "HH")));
        QVERIFY(!p.isNull());
        const QImage img = render(p);
        const int all = inkIn(img, img.rect());
        // Without this an empty image would pass the next check, with 0 equal to 0.
        QVERIFY(all > 40);
        // All the ink is inside the box, so none is outside.
        QCOMPARE(inkIn(img, inkBox), all);
        // Two capitals of a 20 px font: about 27 px wide, about 14 px high.
        const int inkTop = [&] { for (int r = 0; r < 100; ++r) if (inkIn(img, QRect(0, r, 100, 1))) return r; return -1; }();
        // Searches upwards from the last row; like the search above it gives -1 if there is no ink
        // at all.
        const int inkBottom = [&] { for (int r = 99; r >= 0; --r) if (inkIn(img, QRect(0, r, 100, 1))) return r; return -1; }();
        // The difference is one less than the number of rows, so 14 rows give 13. The range allows
        // for another font standing in for the named one.
        QVERIFY2(inkBottom - inkTop >= 11 && inkBottom - inkTop <= 17, qPrintable(QStringLiteral("%1..%2").arg(inkTop).arg(inkBottom)));
    }

    // The real files: everything they hold is drawn, nothing is left out but what
    // the player cannot take.
    void fixtures()
    {
        QString error;
        const LabelPicture drawing = loadPictureFile(kPictures + "pillow_drawing.wmf", &error);
        QVERIFY2(!drawing.isNull(), qPrintable(error));
        QCOMPARE(drawing.metafile()->skippedRecords(), 0);
        const QImage d = render(drawing, QSize(137, 137)); // 10 units a pixel
        // A red disc around (925, 925) with a black outline, reaching beyond the bounds.
        QCOMPARE(d.pixelColor(92, 92), QColor(Qt::red));
        QCOMPARE(d.pixelColor(5, 5), QColor(Qt::white));
        // The last pixel of the picture is about 62 px from the disc's centre and still red, so
        // the disc is cut by the bounds rather than shrunk to fit.
        QCOMPARE(d.pixelColor(136, 136), QColor(Qt::red));

        const LabelPicture full = loadPictureFile(kPictures + "wmf2svg_fulltest.wmf", &error);
        QVERIFY2(!full.isNull(), qPrintable(error));
        QVERIFY(full.metafile()->stepCount() > 100);
        // One region record is cut short; it becomes an empty region.
        QCOMPARE(full.metafile()->skippedRecords(), 1);
        // 279.4 x 215.9 mm at 4 px a mm, with the fraction dropped.
        const QImage f = render(full, QSize(1117, 863)); // 4 px a mm
        // The five solid swatches of the brush section: black, red, green, blue, yellow.
        const QList<QColor> swatches{Qt::black, Qt::red, QColor(0, 128, 0), Qt::blue, Qt::yellow};
        // The swatches are 42 px apart, so the points read are at x = 886, 928, 970, 1012 and
        // 1054.
        for (int i = 0; i < swatches.size(); ++i)
            QCOMPARE(f.pixelColor(886 + 42 * i, 110), swatches[i]);
    }

    // Here the whole file must be refused, unlike in refusedRecordsLeftOut(), where one bad record
    // is passed over. Only a part of the message is compared, enough to show which check fired.
    void damaged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("errorPart");
        const QByteArray good = square(redQuarter());
        // The last argument replaces the record's true length, given in 16-bit words: it claims
        // 2000 bytes where 14 are present.
        QTest::newRow("record beyond the end") << square(Builder().raw(wmf::Rectangle, QByteArray(8, '\0'), 1000)) << "Dateiende";
        // A record's head alone takes 3 words. A reader that accepted 2 would take the next record
        // from the middle of this one.
        QTest::newRow("record shorter than its own head") << square(Builder().raw(wmf::Rectangle, QByteArray(8, '\0'), 2)) << "Dateiende";
        // Ten bytes are the 6 of the end record and the last 4 of the rectangle.
        QTest::newRow("cut off") << good.left(good.size() - 10) << QString::fromUtf8("beschädigt");
        QTest::newRow("no end record") << redQuarter().placeable(0, 0, 1000, 1000, 1000, false) << QString::fromUtf8("beschädigt");
        // The size is found by dividing by the units per inch, so zero has to be caught first.
        QTest::newRow("no units per inch") << redQuarter().placeable(0, 0, 1000, 1000, 0) << QString::fromUtf8("Maßeinheit");
        QTest::newRow("no size") << redQuarter().placeable(0, 0, 0, 1000, 1000) << QString::fromUtf8("keine Größe");
        // 32000 units at one an inch are 812.8 m.
        QTest::newRow("kilometres wide") << redQuarter().placeable(0, 0, 32000, 100, 1) << QString::fromUtf8("zu groß");
        QByteArray records;
        // One complete record: length 4 words, function 0x0102 (background mode) and one
        // parameter. It draws nothing and creates no object, so only the number of records can be
        // what is refused.
        const QByteArray bkMode = QByteArray::fromHex("040000000201" "0100");
        // About 8 MB, reserved at once to avoid repeated copying while it grows.
        records.reserve(1'000'001 * bkMode.size());
        for (int i = 0; i < 1'000'001; ++i)
            records += bkMode;
        QTest::newRow("a million records") << square(Builder().append(records)) << QString::fromUtf8("zu viele Datensätze");
        QByteArray rects;
        // A rectangle of 7 words, 10 units a side. 260000 of them are far fewer records than
        // above, so it is the number of drawing steps that is refused.
        const QByteArray rect = QByteArray::fromHex("070000001b04" "0a000a0000000000");
        for (int i = 0; i < 260000; ++i)
            rects += rect;
        QTest::newRow("a quarter million figures") << square(Builder().append(rects)) << "zu viele Zeichenbefehle";
        QByteArray brushes;
        // Creates a brush, again 7 words. None is ever deleted, so the objects pile up although
        // nothing is drawn and the number of records is moderate.
        const QByteArray brush = QByteArray::fromHex("07000000fc02" "0000000000000000");
        for (int i = 0; i < 70000; ++i)
            brushes += brush;
        QTest::newRow("seventy thousand objects") << square(Builder().append(brushes)) << "zu viele Objekte";
        // The header announces 30000 x 30000 pixels of 3 bytes, 2.7 GB, with 64 bytes behind it.
        // The refusal has to come from the header's numbers, before memory is taken for the image.
        QTest::newRow("giant embedded bitmap") << square(Builder().raw(wmf::StretchDib, dibHead(30000, 30000, 0, 1000) + QByteArray(64, '\x7f'))) << QString::fromUtf8("zu groß");
    }
    void damaged()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, errorPart);
        QElapsedTimer t;
        // Started after the row is fetched, so building the large inputs is not counted.
        t.start();
        QString error;
        const LabelPicture p = load(bytes, &error);
        QVERIFY(p.isNull());
        QVERIFY2(error.contains(errorPart), qPrintable(error));
        QVERIFY2(t.elapsed() < 15000, qPrintable(QString::number(t.elapsed()))); // the reader gives up after 8 s
    }

    // Records the player refuses are left out; the rest is still drawn.
    void refusedRecordsLeftOut_data()
    {
        QTest::addColumn<QByteArray>("bad");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QColor>("second"); // the colour of the rectangle drawn after them
        // Leaves the bare records, without the 18-byte header and the 6-byte end record, so that
        // they can be put into the middle of another file.
        auto records = [](const Builder &b) { return b.plain().mid(18).chopped(6); };
        // The record claims 50 points but holds two.
        QTest::newRow("polygon with more points than its record") << records(Builder().rec(wmf::Polygon, {50, 0, 0, 10, 10})) << QByteArray() << QColor(Qt::red);
        // The selection fails and the red brush stays in use, which the second rectangle shows.
        QTest::newRow("object out of range") << records(Builder().rec(wmf::SelectObject, {500})) << QByteArray() << QColor(Qt::red);
        QTest::newRow("deleting an object out of range") << records(Builder().rec(wmf::DeleteObject, {300})) << QByteArray() << QColor(Qt::red);
        QTest::newRow("unknown record") << records(Builder().rec(0x0999, {1, 2, 3})) << QByteArray() << QColor(Qt::red);
        // Relative restore by one level while no state is saved.
        QTest::newRow("restore without save") << records(Builder().rec(0x0127, {quint16(-1)})) << QByteArray() << QColor(Qt::red);
        QTest::newRow("unknown mapping mode") << records(Builder().rec(wmf::SetMapMode, {77})) << QByteArray() << QColor(Qt::red);
        // A region cut short still takes its slot: the brush after it is object 3.
        QTest::newRow("region cut short") << records(Builder().raw(0x06FF, QByteArray(8, '\0')).rec(0x012B, {2}))
                                          << records(Builder().rec(wmf::CreateBrush, {0, 0xFF00, 0, 0}).rec(wmf::SelectObject, {3}))
                                          << QColor(0, 255, 0);
        // 100 x 100 pixels need 30000 bytes and 12 are there. The size itself is acceptable, so
        // only this record is dropped, not the file as with the giant bitmap.
        QTest::newRow("bitmap without its bits") << records(Builder().raw(wmf::StretchDib, dibHead(100, 100, 500, 500) + QByteArray(12, '\x11'))) << QByteArray() << QColor(Qt::red);
        QByteArray saves;
        // Each 6-byte record saves the drawing state and none restores it.
        for (int i = 0; i < 100000; ++i)
            saves += QByteArray::fromHex("03000000" "1e00");
        QTest::newRow("deep nesting of saved states") << saves << QByteArray() << QColor(Qt::red);
    }
    void refusedRecordsLeftOut()
    {
        QFETCH(QByteArray, bad);
        QFETCH(QByteArray, after);
        QFETCH(QColor, second);
        // The pen and brush created here take object slots 0 and 1, so the first object of a row's
        // own records gets number 2. Changing redQuarter() would shift the numbers used in the
        // region row.
        Builder b = redQuarter();
        // The bad records stand between two rectangles: the first shows that earlier drawing
        // survives, the second that reading goes on in step after them.
        b.append(bad).append(after).rectangle(500, 500, 1000, 1000);
        QElapsedTimer t;
        t.start();
        QString error;
        const LabelPicture p = load(square(b), &error);
        QVERIFY2(!p.isNull(), qPrintable(error));
        QVERIFY(t.elapsed() < 15000);
        const QImage img = render(p);
        QCOMPARE(img.pixelColor(25, 25), QColor(Qt::red));
        // Its colour shows which brush is selected after the bad records, and so whether they
        // disturbed the state.
        QCOMPARE(img.pixelColor(75, 75), second);
    }
};

// Needs a GUI application, unlike the other tests, because drawing text uses the font system.
QTEST_MAIN(TestMetafiles)
#include "tst_metafiles.moc"
