// SPDX-License-Identifier: GPL-2.0-or-later
// lbltool print --zpl: one ^XA … ^XZ per label at the label's size in dots, the
// label as one graphic field whose codes scan; the compressed hex read back.
#include "labeldocument.h"
#include "labelfile.h"
#include "settings.h"
#include "support/zplimage.h"
#include "zpldocument.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Runs the built lbltool as a separate process and checks the ZPL it writes. A label is built in
// memory, saved with writeLabelFile() and passed to run() by its path; the program that comes back
// is checked as text, or decoded by readZplGraphics() and handed to zbarimg through scan(). Only
// the compression test calls zplCompressedHex() directly. The tests share one temporary folder, so
// their file names must differ.
QString lbltool() { return QStringLiteral(BIN_DIR "/cli/lbltool"); }

// A roll label 100 x 50 mm with a Code 128 of the running number and a QR code.
void parcelLabel(LabelDocument &doc)
{
    doc.sheet.BTop = doc.sheet.BLeft = doc.sheet.BRight = doc.sheet.BBottom = 1;
    doc.sheet.setRollLabel(100, 50);
    const int a = doc.NewElement(KindBarcode);
    doc.modify<BarcodeObject>(a, [](BarcodeObject &x) {
        // The values are given by position, so a change to the order of the members would shift
        // them. The running number starts at 1001, which makes the second label 1002.
        x = BarcodeObject{QStringLiteral(" 1"), 4, 4, 60, 18, QStringLiteral("1001"), 20, true, 0, 0};
    });
    const int q = doc.NewElement(KindBarcode);
    doc.modify<BarcodeObject>(q, [](BarcodeObject &x) {
        x = BarcodeObject{QStringLiteral("0"), 70, 4, 24, 24, QStringLiteral("https://example.org/s/4711"), 58,
                          false, 0, 0};
    });
    const int t = doc.NewElement(KindText);
    doc.modify<TextObject>(t, [](TextObject &x) {
        x.Caption = QStringLiteral("Lager 3");
        x.FontName = QStringLiteral("DejaVu Sans");
        x.Left = x.AnchorX = 4;
        x.Top = 32;
    });
}

} // namespace

class TestZpl : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QTemporaryDir m_home;

    // Gives the exit code, or -1 after a timeout or a crash, so an expected 1 or 2 means that the
    // tool ended by itself. The output is read only after the process has finished.
    int run(const QStringList &args, QByteArray *out = nullptr, QString *err = nullptr)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The tool gets a home of its own, so the settings of whoever runs the tests neither
        // change the result nor get changed.
        env.insert("HOME", m_home.path());
        env.insert("XDG_CONFIG_HOME", m_home.filePath(".config"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Nothing listens at this path, which keeps the printers of a real CUPS server out of the
        // test.
        env.insert("CUPS_SERVER", m_home.filePath("kein-cups.sock"));
        p.setProcessEnvironment(env);
        p.start(lbltool(), QStringList{"print"} + args);
        if (!p.waitForFinished(120000)) {
            p.kill();
            return -1;
        }
        if (out)
            *out = p.readAllStandardOutput();
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // Gives the decoded texts sorted, so that callers need not rely on the order in which zbarimg
    // finds the codes.
    QStringList scan(const QImage &img, const QString &name)
    {
        const QString png = m_dir.filePath(name + ".png");
        // A quiet zone around the label, as the liner gives it.
        QImage framed(img.width() + 40, img.height() + 40, QImage::Format_Grayscale8);
        // A new QImage has undefined pixels, so the margin must be painted white before the label
        // goes in.
        framed.fill(255);
        // The painter is a temporary and ends with this statement; it must be done before the
        // image is saved.
        QPainter(&framed).drawImage(20, 20, img);
        framed.save(png);
        QProcess z;
        z.start("zbarimg", {"--raw", "-q", png});
        z.waitForFinished(30000);
        QStringList got = QString::fromUtf8(z.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        got.sort();
        return got;
    }

private slots:
    void initTestCase()
    {
        SettingsStore::setFolder(m_dir.filePath("settings"));
        // A skip in initTestCase() skips all tests of the class, including the one that needs no
        // tool.
        if (!QFileInfo(lbltool()).isExecutable())
            QSKIP("lbltool is not built");
    }

    // Rows of every kind come back as they went: blank, black, repeated, runs
    // beyond the longest count, single bytes.
    void compressedHexReadsBack()
    {
        const int perRow = 57;
        QByteArray bits;
        bits += QByteArray(perRow, '\0');
        bits += QByteArray(perRow, '\xff');
        bits += QByteArray(perRow, '\xff');
        QByteArray mixed(perRow, '\0');
        // The 0f at byte 30 makes runs end in the middle of a byte: after 81 come 59 zero digits,
        // an f and 52 more zeros.
        mixed[0] = '\x81';
        mixed[30] = '\x0f';
        bits += mixed;
        // The fixed seed gives the same rows on each run, so a failure can be repeated.
        QRandomGenerator rng(7);
        // About one byte in four is random; the others are black in every third row and blank in
        // the rest, which mixes short and long runs.
        for (int r = 0; r < 20; ++r)
            for (int i = 0; i < perRow; ++i)
                bits += char(rng.bounded(4) == 0 ? rng.bounded(256) : (r % 3 ? 0 : 255));
        QByteArray wide(500, '\0');
        // In hex this row is 999 zeros followed by a single 1, one run that has to be split over
        // several counts.
        wide[499] = 1;
        const QByteArray packed = zplCompressedHex(bits, perRow);
        // The packed text must be shorter than the 24 x 57 = 1368 raw bytes, although plain hex
        // would need twice as many characters.
        QVERIFY(packed.size() < bits.size());
        QCOMPARE(QByteArray::fromHex(zpltest::expand(packed, perRow, int(bits.size() / perRow))), bits);
        QCOMPARE(QByteArray::fromHex(zpltest::expand(zplCompressedHex(wide, 500), 500, 1)), wide);
    }

    // Each label one program at the label's size; both codes scan at every resolution.
    void labelsScan_data()
    {
        QTest::addColumn<int>("dpi");
        QTest::newRow("203 dpi") << 203;
        QTest::newRow("300 dpi") << 300;
        QTest::newRow("600 dpi") << 600;
    }
    void labelsScan()
    {
        QFETCH(int, dpi);
        if (QStandardPaths::findExecutable("zbarimg").isEmpty())
            QSKIP("zbarimg is not installed");
        LabelDocument doc;
        parcelLabel(doc);
        const QString label = m_dir.filePath("paket.lbl");
        QVERIFY(writeLabelFile(doc, label, nullptr));
        const QString out = m_dir.filePath(QStringLiteral("paket-%1.zpl").arg(dpi));
        QString err;
        // The ":2" after the file name asks for two labels.
        QCOMPARE(run({"--zpl", out, "--dpi", QString::number(dpi), label + ":2"}, nullptr, &err), 0);
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray program = f.readAll();
        QCOMPARE(program.count("^XA"), 2);
        QCOMPARE(program.count("^XZ"), 2);
        // The two labels carry different numbers, so each needs its own program and a repeat count
        // would be wrong.
        QVERIFY(!program.contains("^PQ"));
        const QList<ZplGraphic> g = readZplGraphics(program);
        QCOMPARE(g.size(), 2);
        // At 203 dpi, 100 x 50 mm comes to 799 x 400 dots.
        const QSize dots(qRound(100 / 25.4 * dpi), qRound(50 / 25.4 * dpi));
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(g[i].declared, dots);
            QCOMPARE(g[i].image.height(), dots.height());
            // Graphic rows consist of whole bytes, so the image may be up to 7 dots wider than the
            // label: 799 becomes 800.
            QVERIFY(g[i].image.width() >= dots.width() && g[i].image.width() < dots.width() + 8);
        }
        // The second label is scanned because it shows that the number has counted on while the QR
        // text stayed the same.
        QCOMPARE(scan(g[1].image, QStringLiteral("zpl-%1").arg(dpi)),
                 (QStringList{"1002", "https://example.org/s/4711"}));
    }

    // Standard output, copies as the printer's count, a pipe written into as it is;
    // refused options print nothing and leave no file.
    void targetsAndOptions()
    {
        LabelDocument doc;
        parcelLabel(doc);
        const QString label = m_dir.filePath("ziel.lbl");
        QVERIFY(writeLabelFile(doc, label, nullptr));

        QByteArray out;
        QString err;
        QCOMPARE(run({"--zpl", "-", "--copies", "3", label + ":1"}, &out, &err), 0);
        // No --dpi is given, and 799 x 400 dots shows that 203 dpi is the default.
        QVERIFY(out.startsWith("^XA\n^PW799\n^LL400\n"));
        // Equal copies are left to the printer as a count, so the label is sent just once.
        QVERIFY(out.endsWith("^PQ3\n^XZ\n"));
        QVERIFY2(!err.isEmpty() && !out.contains("lbltool"), qPrintable(err)); // messages on stderr only

        const QString fifo = m_dir.filePath("drucker.fifo");
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QProcess reader;
        // Opening a pipe for writing waits for a reader, so cat has to run before the tool starts.
        // It ends once the tool closes its side.
        reader.start("cat", {fifo});
        QVERIFY(reader.waitForStarted());
        QCOMPARE(run({"--zpl", fifo, label + ":2"}), 0);
        QVERIFY(reader.waitForFinished(30000));
        QCOMPARE(reader.readAllStandardOutput().count("^XZ"), 2);
        // The pipe must still be a pipe afterwards; a tool that replaced its target with a new
        // file would fail here.
        QVERIFY(QFileInfo(fifo).isFile() == false && QFileInfo::exists(fifo));

        const QString none = m_dir.filePath("nie.zpl");
        // Refused are an unsupported resolution, two targets at once, a resolution without ZPL and
        // zero copies. Each ends with code 1 and the usage text, while failures with files below
        // give 2.
        for (const QStringList &bad : {QStringList{"--zpl", none, "--dpi", "250"},
                                       QStringList{"--zpl", none, "--pdf", m_dir.filePath("x.pdf")},
                                       QStringList{"--dpi", "300", "--pdf", m_dir.filePath("x.pdf")},
                                       QStringList{"--zpl", none, "--copies", "0"}}) {
            QCOMPARE(run(bad + QStringList{label}, nullptr, &err), 1);
            QVERIFY(err.contains("Aufruf:"));
        }
        QCOMPARE(run({"--zpl", none, m_dir.filePath("fehlt.lbl")}), 2);
        // Checked after all the failed calls, since none of them may leave even an empty file
        // behind.
        QVERIFY(!QFile::exists(none));
        QCOMPARE(run({"--zpl", m_dir.path(), label}, nullptr, &err), 2);
        QVERIFY(err.contains("Ordner"));
    }
};

QTEST_MAIN(TestZpl)
#include "tst_zpl.moc"
