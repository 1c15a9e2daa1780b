// SPDX-License-Identifier: GPL-2.0-or-later
// A label with a metafile background and a stretched metafile picture, printed to
// PDF by lbltool (vectors and text, no raster) and saved as the designer's bitmap.
#include "bitmapexport.h"
#include "core/support_wmf.h"
#include "labeldocument.h"
#include "labelfile.h"
#include "labelpicture.h"
#include "listing.h"
#include "recordingsurface.h"
#include "settings.h"
#include "userprompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString lbltool() { return QStringLiteral(BIN_DIR "/cli/lbltool"); }

QString runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestMetafilePrint : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_label;

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // The label as the programs read it, with its pictures loaded.
    bool readBack(LabelDocument &doc, RecordingPrompts &prompts)
    {
        LabelReadContext ctx;
        ctx.prompts = &prompts;
        return readLabelFile(m_label, doc, ctx) == ReadResult::Read;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        SettingsStore::setFolder(m_dir.filePath("settings"));
        // Units of 0.1 mm: a pale blue ground of 70 x 36 mm, and a 20 x 10 mm red
        // logo with the word LOGO in black.
        const QString ground = writeFile("grund.wmf", wmf::Builder().nullPen().brush(0, QColor(160, 200, 255))
                                                          .rectangle(0, 0, 700, 360).placeable(0, 0, 700, 360, 254));
        const QString logo = writeFile("logo.wmf", wmf::Builder().nullPen().brush(0, Qt::red).rectangle(0, 0, 200, 100)
                                                       .font(-40, "Arial", 700).rec(wmf::SetTextColor, wmf::Builder::rgb(Qt::black))
                                                       .rec(wmf::SetBkMode, {1}).textOut(20, 20, "LOGO")
                                                       .placeable(0, 0, 200, 100, 254));
        LabelDocument doc;
        doc.sheet.LabelsX = 3;
        doc.sheet.LabelsY = 8;
        doc.sheet.LabelWidth = 70;
        doc.sheet.LabelHeight = 36;
        doc.sheet.BLeft = 0;
        doc.sheet.BTop = 4.5f;
        doc.modifyBackground([&](BackgroundPicture &e) { e.FileName = ground; });
        PictureObject p;
        p.FileName = logo;
        p.Left = 30;
        p.Top = 15;
        p.Stretch = true;
        p.Width = 30;
        p.Height = 15;
        doc.add(p);
        m_label = m_dir.filePath("logo.lbl");
        QString error;
        QVERIFY2(writeLabelFile(doc, m_label, &error), qPrintable(error));
    }

    void readsBothMetafiles()
    {
        LabelDocument doc;
        RecordingPrompts prompts;
        QVERIFY(readBack(doc, prompts));
        QVERIFY(prompts.messages.isEmpty());
        QCOMPARE(int(doc.ObjectCount), 2);
        QVERIFY(doc.img_BPic.picture.metafile());
        // Not stretched: the background takes the metafile's own size.
        QCOMPARE(qRound(doc.img_BPic.Width * 10), 700);
        QCOMPARE(qRound(doc.img_BPic.Height * 10), 360);
        QCOMPARE(doc.lbl_Bild[1].Width, 30.f);
    }

    void bitmapExport()
    {
        LabelDocument doc;
        RecordingPrompts prompts;
        QVERIFY(readBack(doc, prompts));
        const QImage img = labelBitmap(doc);
        const double ppm = screenPixelsPerMm();
        const auto at = [&](double x, double y) { return img.pixelColor(qRound(x * ppm), qRound(y * ppm)); };
        QCOMPARE(at(5, 5), QColor(160, 200, 255));
        QCOMPARE(at(58, 28), QColor(Qt::red));  // the logo, stretched to 30 x 15 mm from (30, 15)
        QCOMPARE(at(61, 31), QColor(160, 200, 255));
        QCOMPARE(at(29, 14), QColor(160, 200, 255));

        // And as a file.
        const QString bmp = m_dir.filePath("logo.bmp");
        QString error;
        QVERIFY2(exportLabelBitmap(doc, bmp, &error), qPrintable(error));
        QCOMPARE(QImage(bmp).pixelColor(qRound(58 * ppm), qRound(28 * ppm)), QColor(Qt::red));
    }

    // The definition listing divides by the metafile's own width: 30 mm of 20.
    void listingEntry()
    {
        LabelDocument doc;
        RecordingPrompts prompts;
        QVERIFY(readBack(doc, prompts));
        RecordingSurface s;
        s.scaleHeight = 1e6;
        QVERIFY(printListing(doc, s, QString()).ended);
        QStringList texts;
        for (const auto &c : s.calls)
            if (c.op == QLatin1String("Print"))
                texts << c.text;
        const int file = texts.indexOf(doc.lbl_Bild[1].FileName);
        QVERIFY2(file >= 0, qPrintable(texts.join('|')));
        QCOMPARE(texts.mid(file + 1, 2), (QStringList{QStringLiteral("Zoomfaktor:"), QStringLiteral("1.5")}));
    }

    void printsAsVectorsToPdf()
    {
        if (!QFileInfo(lbltool()).isExecutable())
            QSKIP("lbltool is not built");
        if (QStandardPaths::findExecutable("pdftoppm").isEmpty() || QStandardPaths::findExecutable("pdfimages").isEmpty())
            QSKIP("poppler-utils missing");
        QTemporaryDir home;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("CUPS_SERVER", home.filePath("kein-cups.sock"));
        p.setProcessEnvironment(env);
        const QString pdf = m_dir.filePath("logo.pdf");
        p.start(lbltool(), {"print", "--pdf", pdf, "--offsets", "0,0", m_label});
        QVERIFY(p.waitForFinished(120000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());

        // No raster in the PDF: the metafiles went in as paths and text.
        const QStringList images = runTool("pdfimages", {"-list", pdf}).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(images.size(), 2); // the list's two header lines
        const QString words = runTool("pdftotext", {"-bbox", pdf, "-"});
        const auto m = QRegularExpression("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>LOGO<").match(words);
        QVERIFY2(m.hasMatch(), qPrintable(words));
        const double mmPerPt = 25.4 / 72;
        // Drawn at (2, 2) mm in the logo, stretched by 1.5, in the label at (0, 4.5) on the sheet.
        QVERIFY(qAbs(m.captured(1).toDouble() * mmPerPt - 33) < 1.5);
        QVERIFY(qAbs(m.captured(2).toDouble() * mmPerPt - (4.5 + 15 + 3)) < 2.5);

        // The page at 200 dpi: the colours where the label puts them.
        const QString png = m_dir.filePath("seite");
        runTool("pdftoppm", {"-r", "200", "-png", "-f", "1", "-l", "1", "-singlefile", pdf, png});
        const QImage page(png + ".png");
        QVERIFY(!page.isNull());
        const double ppm = 200 / 25.4;
        const auto at = [&](double x, double y) { return page.pixelColor(qRound(x * ppm), qRound((y + 4.5) * ppm)); };
        QCOMPARE(at(5, 5), QColor(160, 200, 255));
        QCOMPARE(at(58, 28), QColor(Qt::red));
        QCOMPARE(at(61, 31), QColor(160, 200, 255));
        QCOMPARE(at(100, 100), QColor(Qt::white));
    }
};

QTEST_MAIN(TestMetafilePrint)
#include "tst_metafileprint.moc"
