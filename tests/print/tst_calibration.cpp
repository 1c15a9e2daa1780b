// SPDX-License-Identifier: GPL-2.0-or-later
// The calibration sheet: its marks at the right millimetres of a PDF page (read
// back with poppler's pdftotext -bbox and rendered with pdftoppm), whatever
// offsets the settings hold; lbltool calibrate.
#include "calibration.h"
#include "printerdocument.h"
#include "recordingsurface.h"
#include "settings.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A point is 1/72 inch and an inch 25.4 mm, so dividing points by this gives millimetres: 72 pt
// become 25.4 mm.
constexpr double PtPerMm = 72.0 / 25.4;

struct Word {
    double x, y; // top-left, mm
    QString text;
};

// Runs pdftotext and reads the word boxes from its standard output. If the tool fails or finds no
// text the list is empty, and the callers' wordNear() checks then fail.
QList<Word> words(const QString &pdf)
{
    QProcess p;
    p.start("pdftotext", {"-bbox", pdf, "-"});
    p.waitForFinished(30000);
    // Captures the left and top edge and the text; the right and bottom edge are matched but not
    // kept. Being static, it is compiled once for all calls.
    static const QRegularExpression re(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"[\\d.]+\">([^<]*)</word>");
    QList<Word> out;
    for (auto it = re.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        out.append({m.captured(1).toDouble() / PtPerMm, m.captured(2).toDouble() / PtPerMm, m.captured(3)});
    }
    return out;
}

// True when one word has exactly this text and its top-left corner lies less than 0.5 mm off
// sideways and less than 1 mm off in height. The same number may stand in several places, so any
// match will do.
bool wordNear(const QList<Word> &ws, const QString &text, double x, double y)
{
    return std::any_of(ws.begin(), ws.end(), [&](const Word &w) {
        return w.text == text && qAbs(w.x - x) < 0.5 && qAbs(w.y - y) < 1.0;
    });
}

} // namespace

// Checks the sheet three ways: as a real PDF measured in millimetres, on a recording surface with
// a small area, and through the command line tool. The helpers words() and wordNear() serve the
// first and the last.
class TestCalibration : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        SettingsStore::setFolder(m_dir.filePath("settings"));
        // Offsets in the settings must not move the sheet.
        SettingsStore::write("Printer", "BorderLeft", "7");
        SettingsStore::write("Printer", "BorderTop", "9");
        // A skip in initTestCase() skips all tests of the class, so none of them fails for want of
        // the tools.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()
            || QStandardPaths::findExecutable("pdftoppm").isEmpty())
            QSKIP("poppler-utils missing (scripts/setup.sh installs them)");
    }

    void marksAtTheirMillimetresOnThePage()
    {
        const QString pdf = m_dir.filePath("testblatt.pdf");
        PrinterDocument printer(PrintTarget{QString(), pdf});
        QString error;
        QVERIFY2(printCalibrationSheet(printer, &error), qPrintable(error));
        QVERIFY(error.isEmpty());
        QCOMPARE(printer.pageCount(), 1);

        // The numbers of the 10 mm marks: right of the top ruler's, below the left one's.
        const QList<Word> ws = words(pdf);
        // A number stands 0.8 mm past its mark along the ruler and 4.5 mm in from the page edge.
        // The mark at 10 gives (10.8, 4.5) on the top ruler and (4.5, 10.8) on the left one, with
        // the axes swapped.
        QVERIFY(wordNear(ws, "10", 10.8, 4.5));
        QVERIFY(wordNear(ws, "10", 4.5, 10.8));
        // The far ends of both rulers: a small error in scale that passes at 10 mm would show
        // here.
        QVERIFY(wordNear(ws, "200", 200.8, 4.5));
        QVERIFY(wordNear(ws, "290", 4.5, 290.8));
        QVERIFY(wordNear(ws, "Testblatt", 25, 80));
        for (const QPointF &c : calibration::crosses())
            QVERIFY2(wordNear(ws, QString::number(c.x()), c.x() + 2.5, c.y() + 1.5), qPrintable(QString::number(c.x())));

        // The ink: 10 pixels a millimetre.
        QProcess r;
        // 254 dots per inch are 10 per millimetre. With -singlefile no page number is added to the
        // name, so the result is seite.pgm.
        r.start("pdftoppm", {"-r", "254", "-gray", "-singlefile", pdf, m_dir.filePath("seite")});
        QVERIFY(r.waitForFinished(60000));
        const QImage page(m_dir.filePath("seite.pgm"));
        QVERIFY(!page.isNull());
        // 2100 pixels at 10 a millimetre are a page 210 mm wide; the pixel positions below rest on
        // this scale.
        QCOMPARE(page.width(), 2100);
        // Looks at the 3 x 3 pixels around the place and takes any grey below 128 as ink. For x =
        // 10 mm these are columns 99 to 101. A place needs at least one pixel of page around it,
        // as pixel() wants valid coordinates.
        const auto ink = [&](double xMm, double yMm) {
            // Within 0.1 mm of the place.
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (qGray(page.pixel(int(std::lround(xMm * 10)) + dx, int(std::lround(yMm * 10)) + dy)) < 128)
                        return true;
            return false;
        };
        // The 10 mm marks, 6 mm long, with nothing between them and the next mark.
        QVERIFY(ink(10, 1) && ink(10, 5.5) && !ink(10, 6.6));
        // Half a millimetre to either side is blank, so the mark is thin and no wide bar that
        // would also pass the check above.
        QVERIFY(!ink(10.5, 1) && !ink(9.5, 1));
        QVERIFY(ink(1, 10) && ink(5.5, 10) && !ink(6.6, 10));
        QVERIFY(!ink(1, 10.5) && !ink(1, 9.5));
        // Short marks at every millimetre, longer at 5.
        QVERIFY(ink(11, 2) && !ink(11, 3) && ink(15, 3.5) && !ink(15, 4.6));
        // A cross at 50 / 50: its arms, not its corners.
        QVERIFY(ink(50, 50) && ink(54, 50) && ink(46, 50) && ink(50, 54) && ink(50, 46));
        // Without this a filled square would pass for a cross.
        QVERIFY(!ink(54, 54) && !ink(46, 46));
    }

    // A smaller printable area keeps the crosses it holds; the document is ended in portrait.
    void smallAreaAndEndedDocument()
    {
        RecordingSurface s;
        s.scaleWidth = 120;
        s.scaleHeight = 200;
        // Starts in the other orientation, so that the 1 found afterwards must come from printing
        // the sheet.
        QVERIFY(s.setOrientation(2));
        QVERIFY(printCalibrationSheet(s));
        QCOMPARE(s.Orientation(), 1);
        QCOMPARE(s.callsOf("Circle").size(), 1);
        QCOMPARE(s.docsEnded, 1);
        // The arguments are x1, y1, x2, y2; both ends of each line must lie within 120 x 200.
        for (const RecordingSurface::Call &c : s.callsOf("Line"))
            QVERIFY2(c.args[0] <= 120 && c.args[2] <= 120 && c.args[1] <= 200 && c.args[3] <= 200,
                     qPrintable(RecordingSurface::format(c)));

        RecordingSurface refusing;
        // The drawing itself works and just the end of the document fails; that too must be
        // reported as a failure.
        refusing.endDocResult = false;
        QString error;
        QVERIFY(!printCalibrationSheet(refusing, &error));
    }

    // Status 1 stands for wrong arguments and 2 for a sheet that could not be written. "@" marks
    // the temporary folder, which commandLine() puts in.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        QTest::newRow("into a PDF") << QStringList{"--pdf", "@/blatt.pdf"} << 0 << "Testblatt gedruckt";
        QTest::newRow("no file name") << QStringList{"--pdf"} << 1 << "Dateinamen";
        QTest::newRow("both targets") << QStringList{"--pdf", "@/x.pdf", "--printer", "P"} << 1 << "schließen sich aus";
        QTest::newRow("unknown") << QStringList{"--farbe"} << 1 << "unbekannte Angabe";
        QTest::newRow("folder missing") << QStringList{"--pdf", "@/fehlt/x.pdf"} << 2 << "";
    }

    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, said);
        args.replaceInStrings("@", m_dir.path());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The tool is a process of its own, to which the test mode set in initTestCase() does not
        // reach. Its home and configuration folders are therefore moved into the temporary folder.
        env.insert("HOME", m_dir.filePath("home"));
        env.insert("XDG_CONFIG_HOME", m_dir.filePath("home/.config"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(BIN_DIR "/cli/lbltool"), QStringList{"calibrate"} + args);
        QVERIFY(p.waitForFinished(60000));
        // The tool's messages are looked for on standard error, the one about a successful print
        // included.
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QCOMPARE(p.exitCode(), status);
        QVERIFY2(err.contains(said), qPrintable(err));
        if (status == 0)
            QVERIFY(wordNear(words(m_dir.filePath("blatt.pdf")), "10", 10.8, 4.5));
    }
};

QTEST_MAIN(TestCalibration)
#include "tst_calibration.moc"
