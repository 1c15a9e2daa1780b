// SPDX-License-Identifier: GPL-2.0-or-later
#include "labelpicture.h"
#include "settings.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The closing slash lets the tests append a bare file name.
const QString kPictures = QStringLiteral(FIXTURES_DIR "/pictures/");

// A BMP file header and BITMAPINFOHEADER declaring width x height at 24 bits,
// followed by only a few bytes of pixel data.
QByteArray forgedBmp(qint32 width, qint32 height)
{
    // The file header takes 14 bytes and the info header 40, so the pixels start at 54; 16 bytes
    // follow, far fewer than the declared size needs. Fields not set below stay zero, which for
    // the compression field means uncompressed.
    QByteArray b(54 + 16, '\0');
    char *d = b.data();
    d[0] = 'B';
    d[1] = 'M';
    // BMP fields are little-endian whatever the machine, hence the conversion on each of them.
    qToLittleEndian<quint32>(quint32(b.size()), d + 2);
    qToLittleEndian<quint32>(54, d + 10);
    qToLittleEndian<quint32>(40, d + 14);
    qToLittleEndian<qint32>(width, d + 18);
    // The height is signed: a negative one means that the rows run from the top down, a form that
    // gigantic() uses.
    qToLittleEndian<qint32>(height, d + 22);
    qToLittleEndian<quint16>(1, d + 26);
    qToLittleEndian<quint16>(24, d + 28);
    return b;
}

// Share of pixels that differ by more than tolerance in a channel.
double differingShare(const QImage &a, const QImage &b, int tolerance = 0)
{
    // A common format lets palette and true-colour pictures be compared by the colours they show.
    // The second picture must be at least as large as the first, whose coordinates are used for
    // both.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int diff = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
        {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            // The whole condition adds 0 or 1, so a pixel that differs in several channels counts
            // once.
            diff += qAbs(qRed(p) - qRed(q)) > tolerance || qAbs(qGreen(p) - qGreen(q)) > tolerance
                || qAbs(qBlue(p) - qBlue(q)) > tolerance;
        }
    // The first picture must not be empty, as its pixel count is the divisor.
    return double(diff) / (x.width() * x.height());
}

} // namespace

// Loads pictures through loadPictureFile, some from the fixtures and some written on the spot by
// write(), and checks the pixel size, the size in millimetres, the decoded colours or the error
// text. One group covers what must load, the other what must be refused: damaged files, things
// that are not files, huge declared sizes and embedded pictures beyond the budget. The tests share
// m_dir for the files they make, so a repeated name overwrites the earlier file; m_store keeps the
// settings apart.
class TestPictures : public QObject {
    Q_OBJECT
    QTemporaryDir m_store, m_dir;

    // Returns the full path, ready for loading; the file is closed on return, so its bytes are
    // written out by then. A failure ends the whole run, because QVERIFY returns without a value
    // and cannot be used in a function that returns a string.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        f.write(bytes);
        return path;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_store.isValid() && m_dir.isValid());
        SettingsStore::setFolder(m_store.path());
    }

    void fixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::newRow("1 bit") << "pal1.bmp" << QSize(127, 64);
        QTest::newRow("RLE4") << "pal4rle.bmp" << QSize(127, 64);
        QTest::newRow("RLE4, .rle name") << "pal4rle.rle" << QSize(127, 64);
        QTest::newRow("RLE8") << "pal8rle.bmp" << QSize(127, 64);
        QTest::newRow("RLE8, .rle name") << "pal8rle.rle" << QSize(127, 64);
        QTest::newRow("OS/2 core header") << "pal8os2.bmp" << QSize(127, 64);
        QTest::newRow("24 bit") << "rgb24.bmp" << QSize(127, 64);
        QTest::newRow("icon, one entry") << "black_and_white.ico" << QSize(16, 16);
        // The icon holds entries of several sizes, and the 48-pixel one is expected.
        QTest::newRow("icon, largest entry") << "multiple_entries_with_different_bit_depth.ico" << QSize(48, 48);
    }
    void fixtures()
    {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        QString error;
        const LabelPicture p = loadPictureFile(kPictures + file, &error);
        QVERIFY2(!p.isNull(), qPrintable(error));
        QCOMPARE(p.pixelSize(), size);
        const QSizeF mm = p.naturalSizeMm();
        // These files are measured at the screen's density: 127 pixels are 127 /
        // screenPixelsPerMm() millimetres wide. The small margin allows for floating-point
        // rounding.
        QVERIFY(qAbs(mm.width() - size.width() / screenPixelsPerMm()) < 1e-9);
    }

    // The run-length and OS/2 forms decode to the same picture as the plain 24-bit one.
    void compressedFormsDecodeAlike()
    {
        const QImage plain = loadPictureFile(kPictures + "rgb24.bmp", nullptr).image();
        const QImage os2 = loadPictureFile(kPictures + "pal8os2.bmp", nullptr).image();
        const QImage rle8 = loadPictureFile(kPictures + "pal8rle.bmp", nullptr).image();
        const QImage rle4 = loadPictureFile(kPictures + "pal4rle.bmp", nullptr).image();
        // The two files differ in how they are stored, so not a single pixel may differ in colour.
        QCOMPARE(differingShare(rle8, os2), 0.0);
        // Fewer colours, same drawing: nearly all pixels close to the full-colour picture.
        QVERIFY(differingShare(rle8, plain, 40) < 0.1);
        // The 4-bit form is dithered; its black letter outlines lie where the others have them.
        int agree = 0, dark = 0;
        // Takes the pixels that are almost black in the full-colour picture and counts how many of
        // them are almost black in the 4-bit one too.
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                if (qGray(plain.pixel(x, y)) < 16) {
                    ++dark;
                    agree += qGray(rle4.pixel(x, y)) < 16;
                }
        // Enough dark pixels must exist for the share to mean something. With 101 of them, 101 * 9
        // / 10 is 90 in whole numbers, so at least 91 have to agree.
        QVERIFY(dark > 100);
        QVERIFY(agree > dark * 9 / 10);
    }

    // Of the 48-pixel entries the one with 32 bits wins: it carries real alpha steps.
    void iconTakesMostColours()
    {
        const QImage img = loadPictureFile(kPictures + "multiple_entries_with_different_bit_depth.ico", nullptr)
                               .image()
                               .convertToFormat(QImage::Format_ARGB32);
        bool partialAlpha = false;
        // The break leaves just the inner loop; the extra condition here ends the outer one.
        for (int y = 0; y < img.height() && !partialAlpha; ++y)
            for (int x = 0; x < img.width(); ++x) {
                const int a = qAlpha(img.pixel(x, y));
                // A plain one-bit mask gives 0 or 255, so a value in between shows that the entry
                // with real alpha was taken.
                if (a > 0 && a < 255) {
                    partialAlpha = true;
                    break;
                }
            }
        QVERIFY(partialAlpha);
    }

    void otherFormats()
    {
        QImage img(30, 20, QImage::Format_RGB32);
        img.fill(Qt::red);
        for (const char *fmt : {"png", "jpg"}) {
            QByteArray data;
            QBuffer buf(&data);
            buf.open(QIODevice::WriteOnly);
            QVERIFY(img.save(&buf, fmt));
            // Named .bmp on purpose: the content decides.
            const QString path = write(QStringLiteral("bild_%1.bmp").arg(fmt), data);
            const LabelPicture p = loadPictureFile(path, nullptr);
            QCOMPARE(p.pixelSize(), QSize(30, 20));
        }
        // The length is given because the data contains zero bytes, at which a plain string would
        // end. The literal is split before the D, since D is a hexadecimal digit and would
        // otherwise be read as part of the escape in front of it.
        const QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00"
                             "\x01\x00\x01\x00\x00\x02\x02" "D\x01\x00;", 35);
        QCOMPARE(loadPictureFile(write("punkt.gif", gif), nullptr).pixelSize(), QSize(1, 1));

        const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='25'>"
                               "<rect width='40' height='25' fill='blue'/></svg>";
        const LabelPicture s = loadPictureFile(write("form.svg", svg), nullptr);
        QVERIFY(!s.isNull());
        // Without units the numbers count as pixels, so 40 by 25 comes back unchanged.
        QCOMPARE(s.pixelSize(), QSize(40, 25));
    }

    // PNG, JPEG and SVG state their own size; without one (or with only an
    // aspect) the pixels count at the screen's density, as for GIF.
    void statedSize_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSizeF>("mm");
        // Makes a 120 x 60 picture that states the given density. QImage keeps it in dots per
        // metre, so 300 dpi becomes 300 / 0.0254, rounded to 11811.
        auto raster = [](const char *fmt, double dpi, bool dropPhys = false) {
            QImage img(120, 60, QImage::Format_RGB32);
            img.fill(Qt::green);
            img.setDotsPerMeterX(qRound(dpi / 0.0254));
            img.setDotsPerMeterY(qRound(dpi / 0.0254));
            QByteArray data;
            QBuffer buf(&data);
            buf.open(QIODevice::WriteOnly);
            img.save(&buf, fmt);
            if (dropPhys) {
                // A PNG chunk is a length of 4 bytes, a name of 4, the data (9 for pHYs) and a
                // checksum of 4, together 21. The name is what is searched for, so the chunk
                // starts four bytes earlier. Chunks carry their own checksums, so the rest stays a
                // valid PNG.
                const qsizetype at = data.indexOf("pHYs");
                if (at >= 4)
                    data.remove(at - 4, 21);
            }
            return data;
        };
        const double screen = screenPixelsPerMm();
        // 120 pixels at 300 to the inch are 0.4 inch, which is 10.16 mm; the other rows with a
        // density follow the same sum.
        QTest::newRow("PNG at 300 dpi") << raster("png", 300) << "a.png" << QSizeF(10.16, 5.08);
        QTest::newRow("PNG at 72 dpi") << raster("png", 72) << "b.png" << QSizeF(42.333, 21.167);
        QTest::newRow("PNG without pHYs") << raster("png", 300, true) << "c.png" << QSizeF(120 / screen, 60 / screen);
        QTest::newRow("JPEG at 200 dpi") << raster("jpg", 200) << "d.jpg" << QSizeF(15.24, 7.62);
        QTest::newRow("GIF") << QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00"
                                           "\x01\x00\x01\x00\x00\x02\x02" "D\x01\x00;", 35)
                             << "e.gif" << QSizeF(1 / screen, 1 / screen);
        const QByteArray rect = "<rect width='10' height='10'/></svg>";
        auto svg = [&](const char *attrs) {
            return QByteArray("<?xml version='1.0'?><svg xmlns='http://www.w3.org/2000/svg' ") + attrs + ">" + rect;
        };
        QTest::newRow("SVG in mm") << svg("width='30mm' height='20mm'") << "f.svg" << QSizeF(30, 20);
        QTest::newRow("SVG in cm and inches") << svg("width='3cm' height='1in'") << "g.svg" << QSizeF(30, 25.4);
        // A CSS pixel is 1/96 inch, so 120 of them are 1.25 inches or 31.75 mm, whether written
        // with px or without a unit.
        QTest::newRow("SVG in CSS pixels") << svg("width='120' height='60px'") << "h.svg" << QSizeF(31.75, 15.875);
        QTest::newRow("SVG view box only") << svg("viewBox='0 0 96 48'") << "i.svg" << QSizeF(25.4, 12.7);
        // The missing height follows from the view box: 96 to 48 is two to one, so 40 mm of width
        // give 20 mm.
        QTest::newRow("SVG width and view box") << svg("width='40mm' viewBox='0 0 96 48'") << "j.svg" << QSizeF(40, 20);
    }
    void statedSize()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, name);
        QFETCH(QSizeF, mm);
        QString error;
        const LabelPicture p = loadPictureFile(write(name, data), &error);
        QVERIFY2(!p.isNull(), qPrintable(error));
        const QSizeF got = p.naturalSizeMm();
        // The margin covers densities rounded to whole dots per metre: 72 dpi is stored as 2835,
        // which makes 120 pixels 42.328 mm instead of 42.333.
        QVERIFY2(qAbs(got.width() - mm.width()) < 0.01 && qAbs(got.height() - mm.height()) < 0.01,
                 qPrintable(QStringLiteral("%1 x %2 mm").arg(got.width()).arg(got.height())));
    }

    void failures_data()
    {
        // A path may start with a tag that failures() turns into a file: TEXT: and SVG: are
        // followed by the content, CUT: by a fixture to shorten. Other paths are used as they
        // stand.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("cut-off metafile") << "CUT:pillow_drawing.wmf" << "Metadatei";
        QTest::newRow("text file") << "TEXT:kein Bild, nur Text" << "unbekannt";
        QTest::newRow("broken svg") << "SVG:<svg><rect" << "SVG";
        QTest::newRow("missing file") << "/nirgends/bild.bmp" << "keine";
        QTest::newRow("folder") << FIXTURES_DIR << "keine";
        // /dev/zero has no end, so a loader that tried to read it whole would not come back.
        QTest::newRow("device") << "/dev/zero" << "keine";
        QTest::newRow("cut-off bitmap, said in German") << "CUT:pal8rle.bmp" << QString::fromUtf8("beschädigt");
    }
    void failures()
    {
        QFETCH(QString, path);
        QFETCH(QString, errorPart);
        if (path.startsWith("TEXT:"))
            path = write("text.bmp", path.mid(5).toUtf8());
        else if (path.startsWith("SVG:"))
            path = write("kaputt.svg", path.mid(4).toUtf8());
        else if (path.startsWith("CUT:")) {
            // The first 60 bytes are kept, and with them the signature at the start of the file,
            // so the format is still recognised while the rest is gone. The suffix is kept as
            // well.
            QFile f(kPictures + path.mid(4));
            QVERIFY(f.open(QIODevice::ReadOnly));
            path = write(QStringLiteral("halb.") + QFileInfo(path).suffix(), f.read(60));
        }
        QString error;
        const LabelPicture p = loadPictureFile(path, &error);
        QVERIFY(p.isNull());
        QVERIFY2(!error.isEmpty() && error.contains(errorPart, Qt::CaseInsensitive), qPrintable(error));
    }

    // Declared sizes beyond the limits are refused from the header, before decoding.
    void gigantic_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // One pixel beyond the side limit, with an area of just 200,010 pixels, so that it is the
        // side that gets refused.
        QTest::newRow("side beyond 20000") << 20001 << 10;
        QTest::newRow("both sides huge") << 2000000 << 2000000;
        QTest::newRow("top-down, huge") << 30000 << -30000;
        // Both sides are below 20000, but together they make 225 million pixels, so the area needs
        // a limit of its own.
        QTest::newRow("each side fits, pixels do not") << 15000 << 15000;
    }
    void gigantic()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        const QString path = write(QStringLiteral("riesig_%1.bmp").arg(QTest::currentDataTag()), forgedBmp(width, height));
        QElapsedTimer t;
        t.start();
        QString error;
        const LabelPicture p = loadPictureFile(path, &error);
        QVERIFY(p.isNull());
        // The time limit notices a loader that sets up or fills the declared picture before it
        // refuses it.
        QVERIFY(t.elapsed() < 2000);
        // Two answers count: that the picture is too large, or that it cannot be read.
        QVERIFY2(error.contains(QString::fromUtf8("zu groß")) || error.contains(QStringLiteral("lesen")),
                 qPrintable(error));
    }

    void giganticSvg()
    {
        // A drawing has no pixel data, so a file this short can still ask for a huge picture; the
        // limit has to apply to the stated size.
        const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='900000' height='900000'/>";
        QString error;
        QVERIFY(loadPictureFile(write("riesig.svg", svg), &error).isNull());
        QVERIFY2(error.contains(QString::fromUtf8("zu groß")), qPrintable(error));
    }

    // An SVG draws from itself alone: the files it names (itself under any name,
    // a pipe nobody writes, an SVG embedded in it naming them) are never read,
    // and what it draws of its own stays.
    void svgTakesNothingFromOutside_data()
    {
        QTest::addColumn<QString>("href");
        QTest::newRow("itself") << "selbst.svg";
        QTest::newRow("itself, absolute") << "%D/selbst.svg";
        QTest::newRow("itself through a link") << "verweis.svg";
        QTest::newRow("a pipe") << "rohr";
        QTest::newRow("a device") << "/dev/zero";
        QTest::newRow("a URL") << "http://127.0.0.1:9/bild.png";
        // This inner drawing names the pipe and is then encoded as base64, so a look at the outer
        // text alone would not find the reference.
        const QByteArray inner = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                                 "width='10' height='10'><image xlink:href='rohr' width='10' height='10'/></svg>";
        QTest::newRow("embedded SVG") << "data:image/svg+xml;base64," + QString::fromLatin1(inner.toBase64());
    }
    void svgTakesNothingFromOutside()
    {
        QFETCH(QString, href);
        QTemporaryDir dir;
        href.replace("%D", dir.path());
        // Nobody writes to this pipe, so a loader that opened it for reading would block.
        QVERIFY(::mkfifo(QFile::encodeName(dir.filePath("rohr")).constData(), 0600) == 0);
        // The outside is named in three ways at once: by a stylesheet instruction, by xlink:href
        // and by a plain href. The red square on the left is the drawing's own content, while the
        // images lie to the right of it.
        const QByteArray svg = "<?xml version='1.0'?>\n<?xml-stylesheet href='rohr' type='text/css'?>\n"
                               "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                               "width='40' height='20'><rect x='0' y='0' width='20' height='20' fill='#ff0000'/>"
                               "<image x='20' width='20' height='20' xlink:href='" + href.toUtf8() + "'/>"
                               "<image x='20' width='20' height='20' href='" + href.toUtf8() + "'/></svg>";
        // The name must match the rows that let the drawing refer to itself, directly or through
        // the link made below.
        const QString path = dir.filePath("selbst.svg");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(svg) == svg.size());
        f.close();
        QVERIFY(QFile::link("selbst.svg", dir.filePath("verweis.svg")));
        QElapsedTimer t;
        t.start();
        QString error;
        const LabelPicture p = loadPictureFile(path, &error);
        QVERIFY2(!p.isNull(), qPrintable(error));
        QVERIFY(t.elapsed() < 5000);
        // At 40 x 20 one pixel is one unit of the drawing, so the point (5, 10) lies inside the
        // red square and clear of the images.
        const QImage img = p.toImage(QSize(40, 20));
        QCOMPARE(QColor(img.pixel(5, 10)), QColor(Qt::red));
    }

    // Pictures embedded in an SVG count against the label's budget.
    void svgEmbeddedPicturesCount()
    {
        // Two million pixels of a single colour shrink to a small PNG, so the size of the file
        // says little about what decoding it takes.
        QImage big(2000, 1000, QImage::Format_RGB32);
        big.fill(Qt::blue);
        QByteArray png;
        QBuffer b(&png);
        QVERIFY(b.open(QIODevice::WriteOnly) && big.save(&b, "PNG"));
        const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                               "width='10' height='10'><image width='10' height='10' xlink:href='data:image/png;base64,"
            + png.toBase64() + "'/></svg>";
        const QString path = write("eingebettet.svg", svg);
        QString error;
        // The embedded 2,000,000 pixels lie between the two budgets: three million has room for
        // them, one million does not. Both loads start with a fresh budget, so the second refusal
        // owes nothing to the first load.
        PictureBudget room(3'000'000);
        QVERIFY2(!loadPictureFile(path, &error, &room).isNull(), qPrintable(error));
        PictureBudget tight(1'000'000);
        QVERIFY(loadPictureFile(path, &error, &tight).isNull());
        QVERIFY2(error.contains(QString::fromUtf8("zu groß")), qPrintable(error));
    }
};

// Creates a GUI application object, so a machine without a display needs a Qt platform such as
// offscreen.
QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
