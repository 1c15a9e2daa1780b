// SPDX-License-Identifier: GPL-2.0-or-later
// Codes as a scanner sees them: labels printed at 300 dpi, read back with
// zbarimg (DataMatrix with dmtxread); and what the job tells about data a code
// cannot show.

#include "barcodeencoder.h"
#include "elementdraw.h"
#include "labeldocument.h"
#include "labelfile.h"
#include "labelwalk.h"
#include "listing.h"
#include "paintersurface.h"
#include "printjob.h"
#include "qrmask.h"
#include "recordingsurface.h"
#include "settings.h"
#include "support_printengine.h"
#include "printui/support_lines.h"
#include "userprompts.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <zint.h>

#include <cstring>
#include <memory>

namespace {

// Checks barcodes from both ends: as pictures that outside scanners read back, and as drawing
// calls and module grids compared with computed values. The picture tests build a small sheet, add
// a code, draw it through the print job or the view at this resolution, and hand the image to the
// scanner. The others use a recording surface or the encoder directly, and the last ones hold the
// results against zint itself. Scanner tests skip when their tool is not installed.
constexpr double kDpi = 300;

// Two by two labels of 60 x 30 mm, the sheet's top-left at the image's.
void smallSheet(LabelDocument &doc)
{
    pe::setSheet(doc, 2, 2, 60, 30);
}

// Puts the code 4 mm from the left and 3 mm from the top of the label. On the 60 x 30 mm label the
// default box ends at 54 and 25 mm, which leaves white space towards the next label. The returned
// index is the one the document gave the new element.
int addCode(LabelDocument &doc, int symbology, const QString &kind, const QString &caption, float w = 50,
            float h = 22)
{
    const int idx = doc.NewElement(KindBarcode);
    doc.modify<BarcodeObject>(idx, [&](BarcodeObject &c) {
        c.Symbology = std::int16_t(symbology);
        c.Kind = kind;
        c.Caption = caption;
        c.Left = 4;
        c.Top = 3;
        c.Width = w;
        c.Height = h;
    });
    return idx;
}

QImage blankSheet(const LabelDocument &doc)
{
    const double wMm = doc.sheet.LabelsX * doc.sheet.LabelWidth, hMm = doc.sheet.LabelsY * doc.sheet.LabelHeight;
    // Two labels of 60 mm make 120 mm, or 1417.3 pixels, rounded to 1417; the height of 60 mm
    // gives 709. The fill is needed because a new QImage has undefined content.
    QImage img(qRound(wMm * kDpi / 25.4), qRound(hMm * kDpi / 25.4), QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// The job's labels on one image, as the printer gets them: exact millimetres.
QImage printed(LabelDocument &doc, int count, RecordingPrompts &prompts, PrintJobResult *result = nullptr)
{
    QImage img = blankSheet(doc);
    QPainter p(&img);
    // The surface gets its size in millimetres back from the rounded pixel counts, so it matches
    // the image and not the nominal sheet: 1417 pixels are 119.97 mm.
    PainterSurface s(&p, kDpi, kDpi, QSizeF(img.width() * 25.4 / kDpi, img.height() * 25.4 / kDpi));
    PageDocument onePage; // the image takes no page breaks
    PrintJobInput in;
    in.count = count;
    // Without borders the first label starts in the image's corner, and the sheet fits the image
    // that was sized for the labels alone.
    in.borderLeft = in.borderTop = 0;
    const PrintJobResult r = runPrintJob(doc, {s, onePage}, in, prompts);
    if (result)
        *result = r;
    return img;
}

// One label as the view and the bitmap export draw it: snapped to pixels.
QImage shown(const LabelDocument &doc)
{
    QImage img = blankSheet(doc);
    QPainter p(&img);
    PainterSurface s(&p, kDpi, kDpi, QSizeF(img.width() * 25.4 / kDpi, img.height() * 25.4 / kDpi));
    drawLabelAsShown(doc, s);
    return img;
}

// What the scanner read, one entry per symbol, sorted; nullopt without the tool.
std::optional<QStringList> scan(const QImage &img, const QString &tool, int symbols)
{
    // A missing tool gives nullopt, so the caller can tell "cannot test" from "nothing read",
    // which is an empty list and fails the comparison.
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty())
        return std::nullopt;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scan.png"));
    // An image that could not be saved returns a text that matches no expected value, so the test
    // fails instead of being skipped.
    if (!img.save(path))
        return QStringList{QStringLiteral("(nicht gespeichert)")};
    QProcess proc;
    // dmtxread ends each value with a line break and stops after the given number of symbols. For
    // zbarimg the order of the options matters: everything is switched off first, then the three
    // symbologies under test are switched on, so that bars are not also read as some other code.
    // The symbol count is not used there.
    const QStringList args = tool == u"dmtxread"
        ? QStringList{QStringLiteral("-n"), QStringLiteral("-N%1").arg(symbols), path}
        : QStringList{QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sdisable"),
                      QStringLiteral("-Sean13.enable"), QStringLiteral("-Scode128.enable"),
                      QStringLiteral("-Sqrcode.enable"), path};
    proc.start(exe, args);
    proc.waitForFinished(120000);
    // One line is one symbol, so a value must not contain a line break itself. Blanks at the end
    // of a value are kept. Sorting makes the scanner's reading order irrelevant, but the expected
    // lists must then be in sorted order too.
    QStringList out = QString::fromUtf8(proc.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    out.sort();
    return out;
}

// Appends the check digit. The number must have twelve digits without a leading zero, which the
// conversion to text would lose. For 400638133393 the digits weighted 1, 3, 1, 3 and so on add up
// to 89, so the check digit is 1. The outer remainder turns a 10 into 0 when the sum ends in 0.
QString ean13(qint64 twelve)
{
    const QString d = QString::number(twelve);
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (d[i].digitValue()) * (i % 2 ? 3 : 1);
    return d + QString::number((10 - sum % 10) % 10);
}

} // namespace

// Each test builds its own document, prompts and encoder, so none depends on another having run.
// What they share is the settings folder, a temporary directory that lives as long as the test
// object.
class TestBarcodes : public QObject {
    Q_OBJECT
    QTemporaryDir m_store;

private slots:
    // Runs once before the tests, so that settings are kept in the temporary folder and the user's
    // own are left alone.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_store.isValid());
        SettingsStore::setFolder(m_store.path());
    }

    // Printed (exact millimetres) and shown (whole pixels), every code scans back
    // to the data it was given.
    void scansBack_data()
    {
        QTest::addColumn<int>("symbology");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("labels");
        QTest::addColumn<bool>("asShown");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("expected");

        // The dash and the euro sign lie outside Latin-1, so this row also shows that the text
        // encoding survives. The blank at the end of the last repetition is part of the expected
        // value.
        const QString longText = QString::fromUtf8("Grüße aus Köln – Straße 5, Übergröße ÄÖÜ äöü ß € ").repeated(4);
        // The caption has twelve digits and counts up by one per label. The check digit is added
        // for each new number, so the three codes end in 1, 8 and 5.
        QTest::newRow("EAN-13 running number")
            << 13 << " 1" << "400638133393" << 3 << false << "zbarimg"
            << QStringList{ean13(400638133393), ean13(400638133394), ean13(400638133395)};
        QTest::newRow("EAN-13 shown") << 13 << "0" << "4006381333931" << 1 << true << "zbarimg"
                                      << QStringList{"4006381333931"};
        QTest::newRow("QR umlauts and a long text")
            << 58 << "0" << longText << 2 << false << "zbarimg" << QStringList{longText, longText};
        QTest::newRow("QR shown") << 58 << "0" << QString::fromUtf8("Maß – „Öl“") << 1 << true << "zbarimg"
                                  << QStringList{QString::fromUtf8("Maß – „Öl“")};
        QTest::newRow("DataMatrix") << 71 << "0" << "Lager 7/Regal 12" << 2 << false << "dmtxread"
                                    << QStringList{"Lager 7/Regal 12", "Lager 7/Regal 12"};
        QTest::newRow("DataMatrix shown") << 71 << "0" << QString::fromUtf8("Fach Nr. 9") << 1 << true << "dmtxread"
                                          << QStringList{"Fach Nr. 9"};
    }
    void scansBack()
    {
        QFETCH(int, symbology);
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        QFETCH(int, labels);
        QFETCH(bool, asShown);
        QFETCH(QString, tool);
        QFETCH(QStringList, expected);

        LabelDocument doc;
        smallSheet(doc);
        // Codes of fixed proportions get a square of 26 mm, which ends 29 mm down and so still
        // fits the 30 mm label. The others get the wide default box.
        const bool square = BarcodeEncoder::hasFixedRatio(symbology);
        addCode(doc, symbology, kind, caption, square ? 26 : 50, square ? 26 : 22);
        RecordingPrompts prompts;
        // The view draws a single label, so the label count has no effect there and the rows drawn
        // as shown expect one value.
        const QImage img = asShown ? shown(doc) : printed(doc, labels, prompts);
        // A message from the job means that a code was refused, so its text is reported here
        // before the scan fails for a less clear reason.
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.value(0).text));
        const std::optional<QStringList> got = scan(img, tool, labels);
        if (!got)
            QSKIP(qPrintable(tool + QStringLiteral(" is not installed")));
        QCOMPARE(*got, expected);
    }

    // Code 128 of a field of a text table, or of a template joining two fields
    // and the running number: each record's own value.
    void code128FromDatabase_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("field") << " 4" << "Nummer" << QStringList{"A-1001", "B-2002/x", "c 3003"};
        QTest::newRow("template")
            << " 5" << "{Nummer}+{Name} {#00}"
            << QStringList{"A-1001+Schraube 01", "B-2002/x+Mutter 02", "c 3003+Scheibe 03"};
    }
    void code128FromDatabase()
    {
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        QTemporaryDir dir;
        QFile csv(dir.filePath(QStringLiteral("artikel.csv")));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        // One header line and three records. The file is closed before the document is linked to
        // it, so that the buffered text is on disk when it is read.
        csv.write("Nummer;Name\r\nA-1001;Schraube\r\nB-2002/x;Mutter\r\nc 3003;Scheibe\r\n");
        csv.close();

        LabelDocument doc;
        smallSheet(doc);
        // For a text table the folder takes the place of the database and the file name without
        // its ending that of the table.
        doc.modifyLink([&](DatabaseLink &l) { l = {QStringLiteral("Text;"), dir.path(), QStringLiteral("artikel")}; });
        QVERIFY(doc.LinkComplete);
        // A box of 55 mm starting at 4 mm ends at 59 mm, just inside the label. The extra width
        // helps the template row, whose values are up to 19 characters long.
        addCode(doc, 20, kind, caption, 55, 22);
        RecordingPrompts prompts;
        // A count of 0 leaves the number of labels to the table: three records are expected to
        // give three labels, with the running number going from 01 to 03.
        const QImage img = printed(doc, 0, prompts);
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.value(0).text));
        const std::optional<QStringList> got = scan(img, QStringLiteral("zbarimg"), 3);
        if (!got)
            QSKIP("zbarimg is not installed");
        QTEST(*got, "expected");
    }

    // Data a code cannot show: one message for the job naming the file and the
    // value, every such label counted, the code left out and nothing else missing.
    void invalidDataToldOncePerJob_data()
    {
        QTest::addColumn<int>("symbology");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("reason");
        QTest::newRow("letters in an EAN") << 13 << "40063A133393" << "Zeichen";
        // The digits before the last are those of 4006381333931, whose weighted sum of 89 calls
        // for a 1. The message must name both the digit found and the right one.
        QTest::newRow("wrong check digit") << 13 << "4006381333932" << "Prüfziffer 2 ist falsch, richtig wäre 1";
        QTest::newRow("too long for an EAN") << 13 << "40063813339311111" << "zu lang";
        QTest::newRow("no data") << 58 << "" << "keine Daten";
    }
    void invalidDataToldOncePerJob()
    {
        QFETCH(int, symbology);
        QFETCH(QString, caption);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // The label goes through a file because the message has to name it. The writing document
        // ends with its block, and the job runs on a second one that was read back.
        const QString path = dir.filePath(QStringLiteral("regal.LBL"));
        {
            LabelDocument doc;
            smallSheet(doc);
            addCode(doc, symbology, QStringLiteral("0"), caption);
            // A plain text beside the code shows that the rest of the label is still printed.
            doc.modify<TextObject>(doc.NewElement(KindText), [](TextObject &t) { t.Caption = QStringLiteral("Regal"); });
            QVERIFY(writeLabelFile(doc, path, nullptr));
        }
        LabelDocument doc;
        RecordingPrompts prompts;
        LabelReadContext ctx;
        // Reading and printing report to the same prompts, so the later check for exactly one
        // message also covers the reading.
        ctx.prompts = &prompts;
        QCOMPARE(readLabelFile(path, doc, ctx), ReadResult::Read);

        RecordingSurface s;
        PrintJobInput in;
        in.count = 3;
        const PrintJobResult r = runPrintJob(doc, s, in, prompts);
        // A label whose code is left out still counts as drawn, so both counts reach 3.
        QCOMPARE(r.labelsDrawn, 3);
        QCOMPARE(r.labelsWithoutCode, 3);
        QCOMPARE(prompts.messages.size(), 1);
        const QString text = prompts.messages.first().text;
        QCOMPARE(prompts.messages.first().title, QStringLiteral("Fehler beim Druck"));
        // The value is looked for in its quotation marks. That way the row without data is checked
        // as well, where the message has to contain an empty pair.
        QVERIFY2(text.contains(QStringLiteral("\"regal.LBL\"")) && text.contains(QStringLiteral("\"%1\"").arg(caption))
                     && text.contains(reason),
                 qPrintable(text));
        QVERIFY(s.callsOf(QStringLiteral("FilledBox")).isEmpty());
        // Three texts and no more: the readable line of the refused code must not be printed
        // either.
        QCOMPARE(pe::printed(s), (QStringList{"Regal", "Regal", "Regal"}));
        // The view crosses it out and says why.
        QVERIFY(codeProblemAsShown(doc.lbl_Code.value(1)).contains(reason));
    }

    // As shown, bars and module widths fall on whole device pixels; printed, they
    // lie at exact millimetres. Data a code cannot show is crossed out in red in
    // the view; a database code shows its field's name there.
    void drawing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("snap");
        QTest::addColumn<QString>("shape"); // what is drawn
        QTest::newRow("snapped") << "0" << "ABC-123" << true << "bars";
        QTest::newRow("exact") << "0" << "ABC-123" << false << "bars";
        QTest::newRow("running number snapped") << " 1" << "0815" << true << "bars";
        QTest::newRow("invalid crossed out") << "0" << "" << true << "cross";
        QTest::newRow("database field") << " 4" << "Artikel" << true << "placeholder";
    }
    void drawing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, caption);
        QFETCH(bool, snap);
        QFETCH(QString, shape);
        LabelDocument doc;
        smallSheet(doc);
        // Neither the width of 33.3 mm nor the offset of 1.05 mm below is a whole number of pixels
        // at 600 dpi (786.6 and 24.8). Lines that fall on the pixel grid therefore get there by
        // snapping and not by chance.
        addCode(doc, 20, kind, caption, 33.3f, 12);
        RecordingSurface s; // 600 dpi
        WalkOptions o;
        o.X = 1.05;
        o.snapCodesToPixels = snap;
        drawLabelAsShown(doc, s, o);
        const QList<RecordingSurface::Call> bars = s.callsOf(QStringLiteral("FilledBox"));
        if (shape == u"cross") {
            QVERIFY(bars.isEmpty());
            QCOMPARE(s.callsOf(QStringLiteral("Line")).size(), 2);
            // An OleColor keeps red in its lowest byte, so this value is pure red and not blue.
            QCOMPARE(s.callsOf(QStringLiteral("Line")).first().color, OleColor(0x0000FF));
            QVERIFY(codeProblemAsShown(doc.lbl_Code.value(1)).contains(QStringLiteral("keine Daten")));
            return;
        }
        if (shape == u"placeholder") {
            QVERIFY(bars.isEmpty());
            // The real data is not known in the view, so one frame with the field's name stands
            // for the code, and this does not count as a problem.
            QCOMPARE(s.callsOf(QStringLiteral("Box")).size(), 1);
            QCOMPARE(pe::printed(s), QStringList{"Artikel"});
            QVERIFY(codeProblemAsShown(doc.lbl_Code.value(1)).isEmpty());
            return;
        }
        // The loop below runs over the bars that were drawn and would pass with none at all, so a
        // plausible number of them is required first.
        QVERIFY(bars.size() > 10);
        BarcodeEncoder enc;
        const BarcodeObject &c = doc.lbl_Code.value(1);
        // The same element and data are encoded again, to work out from the symbol where the bars
        // must lie. The encoder has to stay alive as long as this reference into it is used.
        const BarcodeSymbol &sym = enc.encode(c, *codeDataAsShown(c));
        const double px = 25.4 / 600;
        // A module is rounded down to whole pixels so that the symbol cannot outgrow its box. A
        // module of 0.30 mm would be 7.09 pixels at 600 dpi and becomes 7. The width lost this way
        // is shared between both sides by the centring.
        const double module = snap ? std::floor(sym.xScale / px) * px : sym.xScale;
        // Snapped, the symbol of whole pixels per module is centred in the box.
        const double left = snap ? std::round((o.X + c.Left + (c.Width - sym.width * module) / 2) / px) * px
                                 : o.X + c.Left;
        // The space to the left and to the right may differ by a pixel, since rounding the left
        // edge by half a pixel takes from one side what it gives the other. In exact mode both are
        // zero, because the symbol fills the width of the box.
        QVERIFY(std::abs((left - o.X - c.Left) - (o.X + c.Left + c.Width - left - sym.width * module)) < 2 * px);
        for (int i = 0; i < bars.size(); ++i) {
            // Drawn bars and symbol bars are paired by index, so the drawing must keep the
            // symbol's order. Arguments 0 and 2 are the left and right edge in millimetres.
            const double x1 = bars[i].args[0], x2 = bars[i].args[2];
            const double modules = sym.bars[i].x(), width = sym.bars[i].width();
            QVERIFY2(qAbs(x1 - (left + modules * module)) < 1e-9 && qAbs(x2 - x1 - width * module) < 1e-9,
                     qPrintable(QStringLiteral("bar %1 at %2..%3").arg(i).arg(x1).arg(x2)));
            if (snap)
                QVERIFY(qAbs(x1 / px - std::round(x1 / px)) < 1e-6);
        }
        QVERIFY(bars.last().args[2] <= o.X + c.Left + c.Width + 1e-9);
        QCOMPARE(pe::printed(s), QStringList{*codeDataAsShown(c)}); // the human-readable line
    }

    // Every symbology offered takes a number, a text with umlauts and a long value:
    // a symbol, or a German reason, never a crash.
    void everySymbologyEncodesOrSaysWhy()
    {
        // The values are plain digits, text outside ASCII, a length beyond what many codes hold,
        // and a GS1 value with its application identifier in brackets.
        const QStringList values{QStringLiteral("12345670"), QString::fromUtf8("Größe ÄÖÜ"), QString(3000, u'9'),
                                 QStringLiteral("[01]09501101530003")};
        int encoded = 0, hexagonCodes = 0;
        for (const BarcodeSymbology &sym : BarcodeEncoder::symbologies()) {
            BarcodeObject c;
            c.Symbology = std::int16_t(sym.id);
            for (const QString &v : values) {
                // A new encoder for each value keeps cached symbols out of the result.
                BarcodeEncoder enc;
                const BarcodeSymbol &out = enc.encode(c, v);
                if (out.ok()) {
                    ++encoded;
                    QVERIFY2(out.width > 0 && out.height > 0 && out.xScale > 0, qPrintable(sym.name));
                    // Width and height are counted in modules and become millimetres through the
                    // scales. The small allowance covers rounding, since the box is stored as
                    // float.
                    QVERIFY(out.width * out.xScale <= c.Width + 1e-6 && out.height * out.yScale <= c.Height + 1e-6);
                    // Every bar and hexagon drawn, all of them inside the box.
                    RecordingSurface s;
                    // Drawn without an offset and without snapping, so the recorded coordinates
                    // can be held directly against the width and height of the box.
                    drawBarcodeElement(s, c, out, 0, 0, QStringLiteral("DejaVu Sans"), false);
                    QCOMPARE(s.callsOf(QStringLiteral("FilledBox")).size(), out.bars.size());
                    const QList<RecordingSurface::Call> hexagons = s.callsOf(QStringLiteral("FilledPolygon"));
                    QCOMPARE(hexagons.size(), out.hexagons.size());
                    // Arguments alternate between x and y for boxes and polygons alike, so odd
                    // positions are checked against the height and even ones against the width.
                    for (const auto &call : s.callsOf(QStringLiteral("FilledBox")) + hexagons)
                        for (qsizetype i = 0; i < call.args.size(); ++i)
                            QVERIFY2(call.args[i] > -1e-4 && call.args[i] <= (i % 2 ? c.Height : c.Width) + 1e-4,
                                     qPrintable(sym.name + u' ' + RecordingSurface::format(call)));
                    hexagonCodes += hexagons.isEmpty() ? 0 : 1;
                } else {
                    // The word "Error" would show that zint's own English message got through
                    // instead of a German reason.
                    QVERIFY2(!out.error.contains(QStringLiteral("Error")), qPrintable(out.error));
                }
            }
        }
        // More successes than symbologies means that some took several of the four values. A run
        // in which nearly everything is refused would otherwise pass, since a reason is accepted
        // too.
        QVERIFY(encoded > BarcodeEncoder::symbologies().size());
        QVERIFY(hexagonCodes > 0); // MaxiCode
        QCOMPARE(BarcodeEncoder::symbologies().first().name, QStringLiteral("EAN-13 / EAN-8"));
    }

    // The listing has a section for codes after the frames; a label without codes
    // lists as before.
    void listingSection()
    {
        LabelDocument doc;
        RecordingSurface plain;
        // A page this high keeps the whole listing on one page, so no page change interrupts the
        // lines that are compared.
        plain.scaleHeight = 1e6;
        printListing(doc, plain, QString());
        QVERIFY(!lineTexts(printedLines(plain)).join(u'\n').contains(QStringLiteral("Code")));

        // The sizes are chosen to show rounding to whole millimetres in both directions: 20.4 is
        // listed as 20 and 20.6 as 21.
        addCode(doc, 58, QStringLiteral(" 4"), QStringLiteral("Artikel"), 20.4f, 20.6f);
        doc.modify<BarcodeObject>(1, [](BarcodeObject &c) { c.Option = 3; c.ShowText = false; });
        addCode(doc, 13, QStringLiteral("0"), QStringLiteral("4006381333931"));
        RecordingSurface s;
        s.scaleHeight = 1e6;
        printListing(doc, s, QString());
        const QStringList got = lineTexts(printedLines(s));
        // If the heading were missing, the index would be -1 and the comparison with the frames'
        // heading would fail.
        const qsizetype at = got.indexOf(QStringLiteral("<- Code-Objekte ->"));
        QVERIFY(at > got.indexOf(QStringLiteral("<- Rahmen-Objekte ->")));
        // Everything up to the end of the listing is compared, so the codes must be the last
        // section. The lines depend on the symbology: the QR code lists its error correction, the
        // EAN whether the readable text is shown. A blank line closes each object.
        QCOMPARE(got.mid(at + 1),
                 (QStringList{"Position:|x->4     y->3", "Symbologie:|QR Code", "Breite:|20", "Höhe:|21",
                              "Fehlerkorrektur:| 3", "Textart:|Datenbankfeld", "Text:|Artikel", " ",
                              "Position:|x->4     y->3", "Symbologie:|EAN-13 / EAN-8", "Breite:|50", "Höhe:|22",
                              "Klartext:|ja", "Textart:|normaler Text", "Text:|4006381333931", " "}));
    }

    // A value shared by the labels of a job is encoded once; the fit follows the box.
    void symbolsFitTheirBox_data()
    {
        QTest::addColumn<int>("symbology");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<QSizeF>("extent"); // mm, as drawn
        QTest::newRow("Code 128 fills its box") << 20 << "ABC-123" << QSizeF(40, 15) << QSizeF(40, 15);
        // Square modules take the smaller of the two possible scales, so a box of 40 x 20 mm gives
        // a symbol of 20 x 20 mm. The linear codes in the other rows stretch to both sides.
        QTest::newRow("QR keeps its shape") << 58 << "Hallo" << QSizeF(40, 20) << QSizeF(20, 20);
        QTest::newRow("EAN-13 in a flat box") << 13 << "4006381333931" << QSizeF(40, 8) << QSizeF(40, 8);
    }
    void symbolsFitTheirBox()
    {
        QFETCH(int, symbology);
        QFETCH(QString, data);
        QFETCH(QSizeF, box);
        QFETCH(QSizeF, extent);
        BarcodeObject c;
        c.Symbology = std::int16_t(symbology);
        c.Width = float(box.width());
        c.Height = float(box.height());
        BarcodeEncoder enc;
        const BarcodeSymbol &sym = enc.encode(c, data);
        QVERIFY2(sym.ok(), qPrintable(sym.error));
        // Compared in whole hundredths of a millimetre, so rounding in the scales does not matter.
        QCOMPARE(qRound(sym.width * sym.xScale * 100), qRound(extent.width() * 100));
        QCOMPARE(qRound(sym.height * sym.yScale * 100), qRound(extent.height() * 100));
        // The same element and value again must be found in the cache and not stored a second
        // time.
        enc.encode(c, data);
        QCOMPARE(enc.cachedCount(), 1);
    }

    // A job of many distinct values keeps a bounded cache, and what it hands out
    // after the cache was emptied is still right.
    void cacheStaysBounded()
    {
        BarcodeObject c;
        c.Symbology = 20;
        c.Width = 40;
        c.Height = 15;
        BarcodeEncoder enc;
        // Ten values more than the limit force the cache to give some up. The "7" asked for again
        // below is among the first ten and so among the oldest.
        for (int i = 0; i < BarcodeEncoder::kCacheLimit + 10; ++i)
            QVERIFY(enc.encode(c, QString::number(i)).ok());
        QVERIFY(enc.cachedCount() <= BarcodeEncoder::kCacheLimit);
        // Taken as a copy and not as a reference, because the temporary encoder and its symbols
        // are gone at the end of the statement.
        const BarcodeSymbol fresh = BarcodeEncoder().encode(c, QStringLiteral("7"));
        QCOMPARE(enc.encode(c, QStringLiteral("7")).bars, fresh.bars);
    }

    // Each code keeps its own symbols and drops the least recently used: a code
    // of ever new values leaves another code's repeated value where it was.
    void cacheDropsLeastRecentlyUsedPerCode()
    {
        BarcodeObject qr;
        qr.Symbology = 58;
        qr.Width = qr.Height = 14;
        BarcodeObject bars;
        bars.Symbology = 20;
        bars.Width = 40;
        bars.Height = 15;
        // The limit of 3 holds for each code separately and not for the encoder as a whole.
        BarcodeEncoder enc(3);
        // The addresses are kept to prove identity: getting the same one back means that the
        // stored symbol was returned and not encoded anew. This relies on a cached symbol staying
        // in place while others come and go.
        const BarcodeSymbol *repeated = &enc.encode(qr, QStringLiteral("Müller"));
        const BarcodeSymbol *first = &enc.encode(bars, QStringLiteral("1"));
        enc.encode(bars, QStringLiteral("2"));
        enc.encode(bars, QStringLiteral("3"));
        QCOMPARE(&enc.encode(bars, QStringLiteral("1")), first); // touched: now the newest
        // After the touch the order from oldest to newest is 2, 3, 1, so the new value pushes out
        // 2 and leaves 3, 1, 4.
        enc.encode(bars, QStringLiteral("4"));                    // drops "2"
        // Ten more new values also push out "1", so the address taken for it must not be used
        // after this loop.
        for (int i = 100; i < 110; ++i)
            QVERIFY(enc.encode(bars, QString::number(i)).ok());
        QCOMPARE(&enc.encode(qr, QStringLiteral("Müller")), repeated);
        // Three symbols of the bar code and the one of the QR code.
        QCOMPARE(enc.cachedCount(), 4);
    }

    // Matrix codes are read from zint's module grid, not its drawing: the
    // rectangles cover exactly the modules zint draws dark, each once.
    void matrixCodesCoverWhatZintDraws_data()
    {
        QTest::addColumn<int>("symbology");
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("data");
        const QString umlauts = QString::fromUtf8("Müller Anna 4711 – Köln");
        QTest::newRow("QR") << 58 << 0 << umlauts;
        QTest::newRow("QR high correction, long") << 58 << 4 << umlauts.repeated(12);
        QTest::newRow("Micro QR") << 97 << 0 << "12345";
        QTest::newRow("rMQR") << 145 << 0 << "ABC 123";
        QTest::newRow("HIBC QR") << 104 << 0 << "A123BJC5D6E71";
        QTest::newRow("UPNQR") << 143 << 0 << "UPNQR";
        QTest::newRow("Data Matrix") << 71 << 0 << umlauts;
        QTest::newRow("Data Matrix 26 x 12") << 71 << 26 << "1234";
        QTest::newRow("Aztec") << 92 << 0 << umlauts;
        QTest::newRow("Aztec Runes") << 128 << 0 << "7";
        QTest::newRow("Han Xin") << 116 << 0 << umlauts;
        QTest::newRow("Grid Matrix") << 142 << 0 << "Lager 7";
    }
    void matrixCodesCoverWhatZintDraws()
    {
        QFETCH(int, symbology);
        QFETCH(int, option);
        QFETCH(QString, data);
        BarcodeObject c;
        c.Symbology = std::int16_t(symbology);
        c.Option = std::int16_t(option);
        c.Width = c.Height = 20;
        BarcodeEncoder enc;
        const BarcodeSymbol &ours = enc.encode(c, data);
        QVERIFY2(ours.ok(), qPrintable(ours.error));

        std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> z(ZBarcode_Create(), ZBarcode_Delete);
        z->symbology = symbology;
        // At this scale one module is one unit in zint's drawing, so its coordinates can be
        // compared with the encoder's modules directly.
        z->scale = 0.5f;
        z->input_mode = UNICODE_MODE;
        // The two encodings are equal for pure ASCII only. Any other text is marked as UTF-8 by
        // ECI 26, provided the symbology can carry such a mark. Without the same mark on both
        // sides the symbols would differ.
        if (data.toUtf8() != data.toLatin1() && ZBarcode_Cap(symbology, ZINT_CAP_ECI))
            z->eci = 26;
        // Data Matrix takes its size from the second option, the other symbologies here their
        // error correction from the first. A value of 0 leaves the choice to zint.
        if (option > 0)
            (symbology == 71 ? z->option_2 : z->option_1) = option;
        const QByteArray utf8 = data.toUtf8();
        // Results below ZINT_ERROR include warnings, which still come with a usable symbol.
        QVERIFY(ZBarcode_Encode_and_Buffer_Vector(z.get(), reinterpret_cast<const unsigned char *>(utf8.constData()),
                                                  int(utf8.size()), 0) < ZINT_ERROR);
        // The sizes must agree first, because both grids below are laid out with the encoder's
        // width.
        QCOMPARE(ours.width, double(z->vector->width));
        QCOMPARE(ours.height, double(z->vector->height));
        // Counts for each module how many rectangles cover it. One at (3, 0) of size 2 x 1 raises
        // cells 3 and 4 of the first row by one. An overlap shows up as a 2, which a simple dark
        // or light flag would hide.
        const auto coverage = [&](const auto &each) {
            QList<int> cells(int(ours.width * ours.height));
            each([&](double x, double y, double w, double h) {
                for (int row = int(y); row < int(y + h); ++row)
                    for (int col = int(x); col < int(x + w); ++col)
                        ++cells[row * int(ours.width) + col];
            });
            return cells;
        };
        const QList<int> zint = coverage([&](const auto &add) {
            // Rectangles of colour 8 are left out, as only the dark modules are to be matched.
            for (const zint_vector_rect *r = z->vector->rectangles; r; r = r->next)
                if (r->colour != 8)
                    add(r->x, r->y, r->width, r->height);
        });
        const QList<int> mine = coverage([&](const auto &add) {
            for (const QRectF &r : ours.bars)
                add(r.x(), r.y(), r.width(), r.height());
        });
        // Two grids without any dark module would be equal as well, so at least one is required.
        QVERIFY(zint.contains(1));
        QCOMPARE(mine, zint);
    }

    // The QR mask is chosen without zint's slow scoring, to the same result:
    // every version at every error correction level, and many short values,
    // give the symbol of zint's own choice module for module.
    void qrMaskAsZintChooses_data()
    {
        QTest::addColumn<int>("level");
        for (int level = 1; level <= 4; ++level)
            QTest::addRow("level %d", level) << level;
    }
    void qrMaskAsZintChooses()
    {
        QFETCH(int, level);
        using Symbol = std::unique_ptr<zint_symbol, void (*)(zint_symbol *)>;
        // Encodes either with zint's own choice of mask or with mask 0 forced. zint expects the
        // mask number plus one, shifted left by eight bits, in option_3. A value that does not fit
        // gives a null pointer, and the symbol created for it is freed on return.
        const auto encode = [level](const QByteArray &data, bool maskZero) {
            Symbol z(ZBarcode_Create(), ZBarcode_Delete);
            z->symbology = BARCODE_QRCODE;
            z->option_1 = level;
            if (maskZero)
                z->option_3 = 1 << 8;
            const int rc = ZBarcode_Encode(z.get(), reinterpret_cast<const unsigned char *>(data.constData()),
                                           int(data.size()));
            return rc < ZINT_ERROR ? std::move(z) : Symbol(nullptr, ZBarcode_Delete);
        };
        QList<QByteArray> values;
        // A fixed seed for each level makes the values the same in every run, so a failure can be
        // repeated.
        std::uint32_t seed = 4711u + std::uint32_t(level);
        // A linear congruential generator that relies on unsigned overflow to stay within 32 bits.
        const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        const auto randomValue = [&](int length) {
            QByteArray v;
            for (int i = 0; i < length; ++i) {
                // The lowest bits of such a generator repeat after a few steps, so they are
                // dropped before the remainders are taken.
                const std::uint32_t r = next() >> 8;
                // Digits, capitals and bytes from 0x20 to 0xFF are mixed, so that zint's different
                // ways of packing QR data all get a chance to occur.
                v += r % 3 == 0 ? char('0' + r % 10) : r % 3 == 1 ? char('A' + r % 26) : char(0x20 + r % 224);
            }
            return v;
        };
        // The steps grow with the length, from 5 at the start to 15 at 600. They must stay small
        // enough to hit each of the 40 versions, which is checked at the end.
        for (int length = 1; length < 3000; length += 5 + length / 60)
            values << randomValue(length);
        // Short values of 1 to 40 bytes are cheap to encode and add many more mask decisions.
        for (int i = 0; i < 300; ++i)
            values << randomValue(1 + int(next() % 40));
        QSet<int> versions, masks;
        for (const QByteArray &v : std::as_const(values)) {
            const Symbol zint = encode(v, false);
            if (!zint)
                continue; // longer than the level holds
            const Symbol ours = encode(v, true);
            QVERIFY(ours);
            // The chooser starts from the symbol with mask 0 and rewrites it in place, so the rows
            // compared below already carry the chosen mask. A negative result would mean that it
            // could not choose.
            const int mask = chooseQrMask(*ours);
            QVERIFY(mask >= 0);
            QCOMPARE(ours->width, zint->width);
            // Rows hold one bit per module, so 21 modules take (21 + 7) / 8 = 3 bytes.
            for (int row = 0; row < zint->rows; ++row)
                QVERIFY2(std::memcmp(ours->encoded_data[row], zint->encoded_data[row], size_t(zint->width + 7) / 8) == 0,
                         qPrintable(QStringLiteral("%1 modules, mask %2, row %3").arg(zint->width).arg(mask).arg(row)));
            // Version 1 is 21 modules wide and each further version adds 4, so 177 modules give
            // (177 - 17) / 4 = 40.
            versions << (zint->width - 17) / 4;
            masks << mask;
        }
        // Makes sure that the values covered the ground: every version and each of the eight masks
        // must have come up at this level, or the comparison would say less than it seems to.
        QCOMPARE(versions.size(), 40);
        QCOMPARE(masks.size(), 8);
    }
};

// The test class is declared in a source file and not in a header, so its moc output has to be
// included after it.
QTEST_MAIN(TestBarcodes)
#include "tst_barcodes.moc"
