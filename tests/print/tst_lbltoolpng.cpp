// SPDX-License-Identifier: GPL-2.0-or-later
// lbltool print --png: the preview's pages as pictures, the same pages as the
// PDF the same run prints (rasterised with poppler's pdftoppm to compare).
#include "labeldocument.h"
#include "labelfile.h"
#include "settings.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString lbltool() { return QStringLiteral(BIN_DIR "/cli/lbltool"); }

// Where the page is really drawn on (light grey marks left out), in pixels.
QRect inkBounds(const QImage &img)
{
    // Starts as a null rectangle, which the first dark pixel replaces, since uniting with a null
    // QRect yields the other one. A page without a grey value below 128 leaves it null, and
    // isEmpty() in the caller tells that case apart.
    QRect r;
    for (int y = 0; y < img.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qGray(line[x]) < 128)
                r |= QRect(x, y, 1, 1);
    }
    return r;
}

} // namespace

// Runs the built lbltool as a child process on a label file made here and compares its --png pages
// with its --pdf pages. labelFile() supplies the sheet, run() isolates the child and hands back
// its exit code, and inkBounds() reduces a page to one rectangle, so that two different
// rasterisers can be compared within a tolerance.
class TestLbltoolPng : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Gives the exit code, or -1 after a crash or a run of over two minutes, which matches no
    // status expected here. After a finished run err holds that run's stderr alone.
    int run(const QStringList &args, QString *err = nullptr)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_dir.filePath("home"));
        env.insert("XDG_CONFIG_HOME", m_dir.filePath("home/.config"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("CUPS_SERVER", m_dir.filePath("kein-cups.sock")); // never a real printer
        p.setProcessEnvironment(env);
        p.start(lbltool(), QStringList{"print"} + args);
        if (!p.waitForFinished(120000)) {
            p.kill();
            return -1;
        }
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // A 2 x 2 sheet of 100 x 140 mm labels, each a frame with a text inside.
    QString labelFile()
    {
        LabelDocument doc;
        SheetFormat &s = doc.sheet;
        s.LabelsX = 2;
        s.LabelsY = 2;
        s.LabelWidth = 100;
        s.LabelHeight = 140;
        s.BLeft = 5;
        s.BTop = 8;
        FrameObject f;
        f.Left = 5;
        f.Top = 5;
        f.Width = 80;
        f.Height = 40;
        doc.add(f);
        TextObject t;
        t.Caption = QStringLiteral("Vorschau");
        t.Left = t.AnchorX = 10;
        t.Top = 10;
        t.FontName = QStringLiteral("DejaVu Sans");
        t.FontSize = 20;
        doc.add(t);
        const QString path = m_dir.filePath("bogen.LBL");
        QString error;
        if (!writeLabelFile(doc, path, &error))
            qWarning() << error;
        return path;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        SettingsStore::setFolder(m_dir.filePath("settings"));
        if (!QFileInfo(lbltool()).isExecutable())
            QSKIP("lbltool is not built");
    }

    void pagesAreThePdfPages()
    {
        const QString file = labelFile();
        const QString dir = m_dir.filePath("bilder/neu"); // made when missing
        QDir().mkpath(dir);
        // This run has two pages, so a leftover page-003.png would show up in the folder listing
        // below; the tool has to clear it away.
        QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(dir + "/page-003.png")); // from an earlier, longer run
        QString err;
        // Start 2,2 is the last of the four slots: one label fills page 1 and the other two go to
        // page 2, hence 3 labels on 2 pages.
        QCOMPARE(run({"--png", dir, "--start", "2,2", file + ":3"}, &err), 0);
        QVERIFY2(err.contains("3 Label auf 2 Seite(n)"), qPrintable(err));
        QCOMPARE(QDir(dir).entryList({"*.png"}), QStringList({"page-001.png", "page-002.png"}));

        const QString pdf = m_dir.filePath("bogen.pdf");
        QCOMPARE(run({"--pdf", pdf, "--start", "2,2", file + ":3"}), 0);
        if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
            QSKIP("poppler-utils missing");
        QProcess p;
        p.start("pdftoppm", {"-r", "150", "-png", pdf, m_dir.filePath("pdf")});
        QVERIFY(p.waitForFinished(60000));

        for (int page = 1; page <= 2; ++page) {
            const QImage png(QStringLiteral("%1/page-%2.png").arg(dir).arg(page, 3, 10, QLatin1Char('0')));
            const QImage ref(m_dir.filePath(QStringLiteral("pdf-%1.png").arg(page)));
            // 210 mm * 150 / 25.4 = 1240.2 and 297 mm * 150 / 25.4 = 1753.9, rounded to whole
            // pixels.
            QCOMPARE(png.size(), QSize(1240, 1754)); // the whole A4 page at 150 dpi
            QVERIFY(std::abs(ref.width() - png.width()) <= 1 && std::abs(ref.height() - png.height()) <= 1); // poppler rounds up
            const QRect a = inkBounds(png), b = inkBounds(ref);
            QVERIFY(!a.isEmpty());
            // The same drawing in the same place, give or take a rasteriser's pixel.
            for (int d : {a.left() - b.left(), a.top() - b.top(), a.right() - b.right(), a.bottom() - b.bottom()})
                QVERIFY2(std::abs(d) <= 2, qPrintable(QStringLiteral("page %1: %2,%3 %4x%5 against %6,%7 %8x%9")
                                                          .arg(page).arg(a.x()).arg(a.y()).arg(a.width())
                                                          .arg(a.height()).arg(b.x()).arg(b.y()).arg(b.width())
                                                          .arg(b.height())));
        }
        // Page 1 holds the labels (2, 2) only, page 2 (1, 1) and (2, 1): the frames' corners.
        const QImage first(dir + "/page-001.png");
        // Millimetres to pixels at 150 dpi, rounded to the nearest: 110 mm gives 649.6 and so 650.
        const auto px = [](double mm) { return int(mm * 150 / 25.4 + 0.5); };
        // Left margin 5, one label width 100 and the frame's Left 5 make 110 mm; top margin 8, one
        // label height 140 and the frame's Top 5 make 153 mm. The frame encloses the text, so its
        // corner is the ink's corner.
        const QPoint corner = inkBounds(first).topLeft() - QPoint(px(5 + 100 + 5), px(8 + 140 + 5));
        QVERIFY2(corner.manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
    }

    // Two outputs in one run and --png without a folder both end with status 1, as wrong usage.
    void refusesOtherOutputs()
    {
        QString err;
        QCOMPARE(run({"--png", m_dir.filePath("x"), "--pdf", m_dir.filePath("x.pdf"), labelFile()}, &err), 1);
        QVERIFY(err.contains("--pdf und --png"));
        QCOMPARE(run({"--png"}, &err), 1);
    }
};

QTEST_MAIN(TestLbltoolPng)
#include "tst_lbltoolpng.moc"
