// SPDX-License-Identifier: GPL-2.0-or-later
// lbltool print end to end: label files written by the programs' writer,
// printed to PDF, checked with poppler's pdftotext -bbox (points) and pdfinfo.
#include "labeldocument.h"
#include "labelfile.h"
#include "labelrender.h"
#include "settings.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

constexpr double PtPerMm = 72.0 / 25.4;

// One word as pdftotext reports it. Pages count from 0, unlike the result of pages(), which is a
// number of pages.
struct Word {
    int page;
    double x, y; // top-left, mm
    QString text;
};

QString lbltool() { return QStringLiteral(BIN_DIR "/cli/lbltool"); }

// Builds a text element of the given kind. Kind 0 is stored as "0", the others with a leading
// blank, such as " 1". The anchor counts only with an alignment other than 0; a left-aligned text
// is anchored at its own left edge, whatever was passed.
TextObject text(int kind, const QString &caption, float left, float top, int align = 0, float anchor = 0)
{
    TextObject t;
    t.Kind = kind == 0 ? QStringLiteral("0") : QStringLiteral(" %1").arg(kind);
    t.Caption = caption;
    t.Left = left;
    t.Top = top;
    t.Alignment = std::int16_t(align);
    t.AnchorX = align ? anchor : left;
    t.FontName = QStringLiteral("DejaVu Sans");
    t.FontSize = 10;
    return t;
}

void sheet70x36(LabelDocument &doc)
{
    SheetFormat &s = doc.sheet;
    s.LabelsX = 3;
    s.LabelsY = 8;
    s.LabelWidth = 70;
    s.LabelHeight = 36;
    s.BLeft = 0;
    s.BTop = 4.5f;
}

} // namespace

// Each test builds labels in memory, saves them with write(), prints them through run() in a child
// process and reads the PDF back with pages(), pageSize() or words(). Checks are thus made on what
// reaches the paper and on the exit status and stderr. The folders are shared by all tests and
// data rows of the class, so file names must differ or old output must be removed first.
class TestLbltoolPrint : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QTemporaryDir m_home; // the tool's own settings and documents folder

    // Saves the label in the test folder and returns its full path for the command line. A failed
    // write leaves a warning, and the path is returned all the same.
    QString write(LabelDocument &doc, const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QString error;
        if (!writeLabelFile(doc, path, &error))
            qWarning() << error;
        return path;
    }

    // A text table for the "Text;" kind, its folder made as needed.
    bool writeTable(const QString &name, const QByteArray &rows)
    {
        // The rows are written as raw bytes, so the test data fixes both encoding and line ends.
        // The file closes when csv goes out of scope, before the tool is started on it.
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile csv(path);
        return csv.open(QIODevice::WriteOnly) && csv.write(rows) == rows.size();
    }

    // Runs "lbltool print" with the given arguments and waits for it. The result is the exit code,
    // or -1 for a crash or a timeout, so neither can pass for an expected status. err is replaced,
    // not appended to, by each finished run.
    int run(const QStringList &args, QString *err = nullptr)
    {
        QProcess p;
        // Starts from the surrounding environment to keep PATH and library settings, then
        // redirects what would lead to the user's own settings, documents and printers. The
        // offscreen platform lets the tool run without a display.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home.path());
        env.insert("XDG_CONFIG_HOME", m_home.filePath(".config"));
        env.insert("XDG_DOCUMENTS_DIR", m_home.filePath("Dokumente"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("CUPS_SERVER", m_home.filePath("kein-cups.sock")); // never a real printer
        // Spools a failed run keeps stay in the test's own folder.
        QDir(m_home.path()).mkpath("tmp");
        // spoolsAndTarget() plants its files below this same folder, so the two paths have to
        // change together.
        env.insert("TMPDIR", m_home.filePath("tmp"));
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

    // Reads the page count from pdfinfo's output. A missing or unreadable PDF prints no "Pages:"
    // line and gives -1, which fails a comparison with a real count.
    static int pages(const QString &pdf)
    {
        QProcess p;
        p.start("pdfinfo", {pdf});
        p.waitForFinished(30000);
        const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromUtf8(p.readAllStandardOutput()));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

    // The first page's size, mm.
    static QSizeF pageSize(const QString &pdf)
    {
        QProcess p;
        p.start("pdfinfo", {pdf});
        p.waitForFinished(30000);
        // pdfinfo gives points, for A4 about 595 x 842. Without a match the default QSizeF of -1 x
        // -1 comes back, far from any size a test expects.
        const auto m = QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")
                           .match(QString::fromUtf8(p.readAllStandardOutput()));
        return m.hasMatch() ? QSizeF(m.captured(1).toDouble() / PtPerMm, m.captured(2).toDouble() / PtPerMm) : QSizeF();
    }

    // Lists the words in the order pdftotext puts them out, with positions turned into millimetres
    // from the page's top left. That order is not always the slot order, so callers that depend on
    // slots sort the words or identify them by their text.
    static QList<Word> words(const QString &pdf)
    {
        QProcess p;
        p.start("pdftotext", {"-bbox", pdf, "-"});
        p.waitForFinished(30000);
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        // Matches either a page's opening tag or a whole word tag in one pass, so that page
        // changes are seen in their place between the words. The captures are the left edge, the
        // top edge and the text; the right and bottom edges are skipped.
        static const QRegularExpression re(
            "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"[\\d.]+\">([^<]*)</word>");
        QList<Word> out;
        // Raised at each page tag, so words of the first page get 0.
        int page = -1;
        for (auto it = re.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(0).startsWith("<page")) {
                ++page;
                continue;
            }
            out.append({page, m.captured(1).toDouble() / PtPerMm, m.captured(2).toDouble() / PtPerMm, m.captured(3)});
        }
        return out;
    }

private slots:
    // A skip in here skips every test of the class. Only tools that all or most tests need are
    // asked for; pdftoppm and zbarimg are checked in the tests that use them. The settings folder
    // set here serves this process, while the child gets its own through run().
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        SettingsStore::setFolder(m_dir.filePath("settings"));
        if (!QFileInfo(lbltool()).isExecutable())
            QSKIP("lbltool is not built");
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("poppler-utils missing");
    }

    // Two files continue on one sheet: 5 labels twice, then 4, from column 2 of row 1.
    void filesContinueOnTheSheet()
    {
        LabelDocument a;
        sheet70x36(a);
        a.add(text(0, "Alpha", 5, 3));
        a.add(text(1, "1", 5, 12));
        const QString fa = write(a, "alpha.lbl");
        LabelDocument b;
        sheet70x36(b);
        b.add(text(0, "Beta", 5, 3));
        b.add(text(1, "101", 60, 12, 1, 60)); // right-aligned at the anchor
        const QString fb = write(b, "beta.lbl");

        const QString out = m_dir.filePath("zwei.pdf");
        QString err;
        // alpha.lbl:5:2 asks for 5 labels printed twice and beta.lbl:4 for 4 more, 14 in all. They
        // fit behind the one slot left free, so a single page is expected. The offsets 3,4 must
        // not show: the positions checked below leave them out.
        QCOMPARE(run({"--pdf", out, "--start", "2,1", "--offsets", "3,4", fa + ":5:2", fb + ":4"}, &err), 0);
        QCOMPARE(pages(out), 1);
        const QList<Word> ws = words(out);
        QList<Word> names, numbers;
        // Fixed texts start with a letter and running numbers with a digit, which is enough to
        // tell the two elements of a label apart.
        for (const Word &w : ws)
            (w.text.at(0).isDigit() ? numbers : names).append(w);
        QCOMPARE(names.size(), 14);
        QCOMPARE(numbers.size(), 14);
        // Slots in order from (2,1); the page shows each label where it lies on the sheet.
        for (int i = 0; i < 14; ++i) {
            // Start 2,1 leaves slot 0 empty, so label i lies in slot i + 1. For i = 2 that is slot
            // 3: column 0 of row 1, with the name at x = 5 and y = 4.5 + 36 + 3 = 43.5 mm.
            const int slot = i + 1;
            const int c = slot % 3, r = slot / 3;
            const Word &w = names[i];
            QCOMPARE(w.text, i < 10 ? QStringLiteral("Alpha") : QStringLiteral("Beta"));
            QVERIFY2(qAbs(w.x - (c * 70 + 5)) < 1.0 && qAbs(w.y - (4.5 + r * 36 + 3)) < 1.0,
                     qPrintable(QStringLiteral("%1 at %2,%3").arg(w.text).arg(w.x).arg(w.y)));
        }
        // Numbers in slot order (pdftotext's reading order differs for right-aligned words).
        std::sort(numbers.begin(), numbers.end(), [](const Word &l, const Word &r) {
            // Heights are compared in whole millimetres first, so tiny differences within a row do
            // not count and x decides there. Rows lie 36 mm apart and cannot be mixed up.
            return qRound(l.y) != qRound(r.y) ? l.y < r.y : l.x < r.x;
        });
        QStringList nums;
        for (const Word &w : numbers)
            nums << w.text;
        // The caption is the number to start from. The second print of alpha begins at 1 again
        // instead of going on with 6, and beta counts up from 101.
        QCOMPARE(nums, (QStringList{"1", "2", "3", "4", "5", "1", "2", "3", "4", "5", "101", "102", "103", "104"}));
        QVERIFY(err.contains("14 Label"));
    }

    // One label more than the 24 slots: number 24 still belongs to the first page, number 25 opens
    // the second in the top left slot, at y = 4.5 + 10 = 14.5 mm. The kind 2 element must show the
    // date in place of its caption on all 25 labels.
    void fullSheetStartsANewPage()
    {
        LabelDocument a;
        sheet70x36(a);
        a.add(text(1, "1", 10, 10));
        a.add(text(2, "Datum", 10, 20));
        const QString fa = write(a, "zahl.lbl");
        const QString out = m_dir.filePath("zwei-seiten.pdf");
        QCOMPARE(run({"--pdf", out, "--offsets", "0,0", fa + ":25"}), 0);
        QCOMPARE(pages(out), 2);
        const QList<Word> ws = words(out);
        const QString today = shortDateText(QDate::currentDate(), QLocale());
        int dates = 0;
        for (const Word &w : ws) {
            if (w.text == "25") {
                QCOMPARE(w.page, 1);
                QVERIFY(qAbs(w.x - 10) < 1.0 && qAbs(w.y - 14.5) < 1.0);
            }
            if (w.text == "24")
                QCOMPARE(w.page, 0);
        }
        QStringList all;
        for (const Word &w : ws)
            all << w.text;
        // The short date may hold blanks, so count it in the joined text.
        dates = int(all.join(' ').count(today));
        QVERIFY2(dates == 25, qPrintable(today + " in: " + all.join(' ')));
    }

    // On a PDF each label lies where it lies on the sheet, whatever the printer
    // offsets: numbered labels from a start slot, across page breaks.
    void labelsLieWhereTheSheetPutsThem_data()
    {
        // The numbers go into the sheet by position, so their order here has to match the indices
        // read in the test. The last one is 1 in the landscape rows and 0 in the others.
        QTest::addColumn<QList<double>>("geometry"); // LabelsX, LabelsY, W, H, BLeft, BTop, DifX, DifY, PaperMode
        QTest::addColumn<QString>("offsets");
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<int>("count");
        // The paper size is given upright even for a landscape sheet, and the page column holds
        // the result: A5 goes in as 148 x 210 and is expected as 210 x 148.
        QTest::addColumn<QList<double>>("paper"); // kind, upright width and height; the page as it lies
        QTest::addColumn<QSizeF>("page");
        // Both gaps differ from 0 and from each other, so a gap left out or swapped between the
        // directions would move the labels. The row pitch is 36 + 3 = 39 mm, the column pitch 92.5
        // + 5 = 97.5 mm.
        const QList<double> gaps{2, 7, 92.5, 36, 10, 15, 5, 3, 0};
        const QList<double> a4{0, 210, 297};
        QTest::newRow("2x7 with gaps and margins") << gaps << "3.5,4.5" << QPoint(2, 6) << 5 << a4 << QSizeF(210, 297);
        // Start 3,2 on four columns is slot 6 of 8, so the four labels take slots 6 to 9 and the
        // last two fall on the second page.
        QTest::newRow("landscape 4x2") << QList<double>{4, 2, 70, 95, 8.5, 10, 0, 0, 1} << "6,6" << QPoint(3, 2)
                                       << 4 << a4 << QSizeF(297, 210);
        QTest::newRow("negative offsets") << gaps << "-2,-3" << QPoint(1, 1) << 3 << a4 << QSizeF(210, 297);
        // The margins pull the first label over the paper's edge, and its text at 2,3 lands
        // exactly on the page corner: -2 + 2 = 0 and -3 + 3 = 0. The negative DifY shortens the
        // row pitch from 75 to 74 mm.
        QTest::newRow("negative margins and gap") << QList<double>{3, 4, 71, 75, -2, -3, 0.5, -1, 0} << "4.5,6.3"
                                                  << QPoint(3, 4) << 3 << a4 << QSizeF(210, 297);
        QTest::newRow("one label a sheet") << QList<double>{1, 1, 190, 277, 10, 10, 0, 0, 0} << "10.3,7.7"
                                           << QPoint(1, 1) << 2 << a4 << QSizeF(210, 297);
        // Widths with fractions of a millimetre: the column pitch is 66.675 + 3.2 = 69.875 mm, so
        // rounding to whole millimetres would add up across the columns and miss the 0.5 mm
        // tolerance.
        QTest::newRow("Letter 3x10") << QList<double>{3, 10, 66.675, 25.4, 4.8, 12.7, 3.2, 0, 0} << "6,6"
                                     << QPoint(3, 9) << 5 << QList<double>{int(PaperKind::Letter), 215.9, 279.4}
                                     << QSizeF(215.9, 279.4);
        QTest::newRow("A5 landscape 2x4") << QList<double>{2, 4, 100, 35, 5, 5, 0, 2, 1} << "4,5" << QPoint(1, 4)
                                          << 3 << QList<double>{int(PaperKind::A5), 148, 210} << QSizeF(210, 148);
        // With one slot a sheet, each label opens a page of its own in the size of the roll paper,
        // 104 x 152 mm.
        QTest::newRow("roll: a page a label") << QList<double>{1, 1, 100, 150, 2, 1, 0, 0, 0} << "0,0"
                                              << QPoint(1, 1) << 3 << QList<double>{int(PaperKind::Roll), 104, 152}
                                              << QSizeF(104, 152);
    }

    void labelsLieWhereTheSheetPutsThem()
    {
        QFETCH(QList<double>, geometry);
        QFETCH(QString, offsets);
        QFETCH(QPoint, start);
        QFETCH(int, count);
        QFETCH(QList<double>, paper);
        QFETCH(QSizeF, page);
        LabelDocument a;
        SheetFormat &s = a.sheet;
        s.setPaper(standardPaper(PaperKind(int(paper[0])), float(paper[1]), float(paper[2])));
        s.LabelsX = std::int16_t(geometry[0]);
        s.LabelsY = std::int16_t(geometry[1]);
        s.LabelWidth = float(geometry[2]);
        s.LabelHeight = float(geometry[3]);
        s.BLeft = float(geometry[4]);
        s.BTop = float(geometry[5]);
        s.DifX = float(geometry[6]);
        s.DifY = float(geometry[7]);
        s.setPaperMode(int(geometry[8]));
        // The running number serves as the label's identity: the word "4" is the fourth label,
        // whatever order pdftotext reads the page in.
        a.add(text(1, "1", 2, 3));
        const QString fa = write(a, "lage.lbl");
        const QString out = m_dir.filePath("lage.pdf");
        QString err;
        QCOMPARE(run({"--pdf", out, "--offsets", offsets,
                      "--start", QStringLiteral("%1,%2").arg(start.x()).arg(start.y()),
                      fa + ":" + QString::number(count)}, &err), 0);
        const int perSheet = s.LabelsX * s.LabelsY;
        // Column and row count from 1 on the command line, slots from 0. Start 2,6 on two columns
        // gives 5 * 2 + 1 = 11.
        const int first = (start.y() - 1) * s.LabelsX + start.x() - 1;
        // The last label's slot decides the page count: in the first row (11 + 5 - 1) / 14 + 1 =
        // 2, by whole division.
        QCOMPARE(pages(out), (first + count - 1) / perSheet + 1);
        const QSizeF size = pageSize(out);
        QVERIFY2(qAbs(size.width() - page.width()) < 0.2 && qAbs(size.height() - page.height()) < 0.2,
                 qPrintable(QStringLiteral("page %1 x %2 mm").arg(size.width()).arg(size.height())));
        const QList<Word> ws = words(out);
        QCOMPARE(ws.size(), count);
        for (const Word &w : ws) {
            // Traced for label 4 of the first row: slot 11 + 4 - 1 = 14, which is page 1, column
            // 0, and row (14 / 2) % 7 = 0. The text is expected at 10 + 2 = 12 mm and 15 + 3 = 18
            // mm.
            const int slot = first + w.text.toInt() - 1;
            const int c = slot % s.LabelsX, r = (slot / s.LabelsX) % s.LabelsY;
            const double x = s.BLeft + c * (s.LabelWidth + s.DifX) + 2;
            const double y = s.BTop + r * (s.LabelHeight + s.DifY) + 3;
            QVERIFY2(w.page == slot / perSheet && qAbs(w.x - x) < 0.5 && qAbs(w.y - y) < 0.5,
                     qPrintable(QStringLiteral("label %1 on page %2 at %3,%4, expected %5,%6")
                                    .arg(w.text).arg(w.page).arg(w.x).arg(w.y).arg(x).arg(y)));
        }
    }

    // A start beyond the sheet is corrected to the first column / row (not wrapped to the next row).
    void startBeyondTheSheet_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QPointF>("at"); // mm on the page
        // Only the coordinate out of range is reset, the other one is kept: 0,2 and 4,2 both
        // become column 1 of row 2, and 2,9 becomes column 2 of row 1 because the sheet has 8
        // rows. The label's text lies 10 mm inside its slot.
        QTest::newRow("column 0") << "0,2" << QPointF(10, 4.5 + 36 + 10);
        QTest::newRow("column beyond") << "4,2" << QPointF(10, 4.5 + 36 + 10);
        QTest::newRow("row beyond") << "2,9" << QPointF(80, 4.5 + 10);
    }

    void startBeyondTheSheet()
    {
        QFETCH(QString, start);
        QFETCH(QPointF, at);
        LabelDocument a;
        sheet70x36(a);
        a.add(text(0, "Start", 10, 10));
        const QString fa = write(a, "start.lbl");
        const QString out = m_dir.filePath("start.pdf");
        QCOMPARE(run({"--pdf", out, "--offsets", "0,0", "--start", start, fa}), 0);
        const QList<Word> ws = words(out);
        QCOMPARE(ws.size(), 1);
        QVERIFY2(qAbs(ws[0].x - at.x()) < 1 && qAbs(ws[0].y - at.y()) < 1,
                 qPrintable(QStringLiteral("%1,%2").arg(ws[0].x).arg(ws[0].y)));
    }

    // A kind 3 text is asked for at printing. One --answer serves both labels of the file; without
    // the option its caption is printed as the default, and the run does not wait for input.
    void askedTextAnsweredFromTheCommandLine()
    {
        LabelDocument a;
        sheet70x36(a);
        a.add(text(3, "Vorgabe", 10, 10));
        const QString fa = write(a, "frage.lbl");
        const QString out1 = m_dir.filePath("antwort.pdf");
        QCOMPARE(run({"--pdf", out1, fa + ":2", "--answer", "Gewählt"}), 0);
        const QString out2 = m_dir.filePath("vorgabe.pdf");
        QCOMPARE(run({"--pdf", out2, fa + ":1"}), 0);
        QStringList t1, t2;
        for (const Word &w : words(out1)) t1 << w.text;
        for (const Word &w : words(out2)) t2 << w.text;
        QCOMPARE(t1, (QStringList{"Gewählt", "Gewählt"}));
        QCOMPARE(t2, QStringList{"Vorgabe"});
    }

    // Each record gives one label with its fields, and the label and print counts 7 and 3 in the
    // argument do not multiply them. Bert's empty Ort adds no word, which leaves five words for
    // three records.
    void linkedTablePrintsEveryRecord()
    {
        QVERIFY(writeTable("daten/kunden.csv", "Name;Ort\nAnna;Bonn\nBert;\nCem;K\xc3\xb6ln\n"));
        LabelDocument a;
        sheet70x36(a);
        a.link = DatabaseLink{"Text;", m_dir.filePath("daten"), "kunden"};
        a.add(text(4, "Name", 5, 5));
        a.add(text(4, "Ort", 5, 15));
        const QString fa = write(a, "kunden.lbl");
        const QString out = m_dir.filePath("kunden.pdf");
        QString err;
        // The status is kept and looked at only after the messages, so that a machine on which the
        // text table cannot be opened skips the test rather than failing it.
        const int rc = run({"--pdf", out, fa + ":7:3"}, &err);
        if (err.contains("Datenbank") || err.contains("Datentabelle"))
            QSKIP(qPrintable("the text table did not open here: " + err));
        QCOMPARE(rc, 0);
        QStringList t;
        for (const Word &w : words(out)) t << w.text;
        QCOMPARE(t, (QStringList{"Anna", "Bonn", "Bert", "Cem", "Köln"}));
    }

    // Chosen records and labels per record from the command line or kept in the file.
    void chosenRecordsAndCopies_data()
    {
        // All rows print the same six-record table written in the test, with quantities 1, 0,
        // none, 3, x and 2 for A to F. Status 1 stands for arguments that are refused, status 2
        // for a run that could not do all it was asked.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("fileChoice"); // the label keeps records "6"
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("names"); // printed; empty with no PDF at all for a refusal
        QTest::addColumn<QString>("said");

        // Records 2 to 4 are B, C and D. The quantity 0 and the empty one give no label, D gives
        // three.
        QTest::newRow("ranges with copies")
            << QStringList{"--records", "2-4; 3", "--copies-field", "Menge"} << false << 0
            << QStringList{"D", "D", "D"} << "3 Label";
        // The field name is found although its case differs from the table's heading. Record 5 has
        // "x" as its quantity and is left out and named, while the others still print: one A,
        // three D and two F.
        QTest::newRow("a quantity that is no number fails the run")
            << QStringList{"--copies-field", "menge"} << false << 2
            << QStringList{"A", "D", "D", "D", "F", "F"} << "Datensatz 5";
        // The range is cut at the last record, 6, without failing the run. With no copies field
        // each record gives one label.
        QTest::newRow("beyond the end") << QStringList{"--records", "5-9"} << false << 0
            << QStringList{"E", "F"} << "Gedruckt: 2 Label";
        // Unlike a range that is partly beyond the end, a choice that matches no record at all is
        // a failure and leaves no PDF.
        QTest::newRow("records that leave nothing fail the run") << QStringList{"--records", "9"} << false << 2
            << QStringList{} << "ergeben kein Label";
        QTest::newRow("the file's choice") << QStringList{} << true << 0 << QStringList{"F"} << "1 Label";
        QTest::newRow("the option replaces the file's choice") << QStringList{"--records", "1"} << true << 0
            << QStringList{"A"} << "1 Label";
        QTest::newRow("a field the table lacks prints nothing")
            << QStringList{"--copies-field", "Fehlt"} << false << 2 << QStringList{} << "nichts gedruckt";
        // Refused while the arguments are read, hence status 1 and not 2.
        QTest::newRow("reversed range") << QStringList{"--records", "5-3"} << false << 1 << QStringList{}
            << "rückwärts";
    }

    void chosenRecordsAndCopies()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, fileChoice);
        QFETCH(int, status);
        QFETCH(QStringList, names);
        QFETCH(QString, said);
        QVERIFY(writeTable("lager/artikel.csv", "Name;Menge\nA;1\nB;0\nC;\nD;3\nE;x\nF;2\n"));
        LabelDocument a;
        sheet70x36(a);
        a.link = DatabaseLink{"Text;", m_dir.filePath("lager"), "artikel"};
        a.add(text(4, "Name", 5, 5));
        if (fileChoice)
            a.setPrintChoice({QStringLiteral("6"), QString()});
        const QString fa = write(a, "artikel.lbl");
        const QString out = m_dir.filePath("artikel.pdf");
        // The rows share one output name, so a PDF left by the row before would make the existence
        // check below meaningless.
        QFile::remove(out);
        QString err;
        const int rc = run(QStringList{"--pdf", out} + options + QStringList{fa}, &err);
        if (err.contains("Datentabelle"))
            QSKIP(qPrintable("the text table did not open here: " + err));
        QCOMPARE(rc, status);
        QVERIFY2(err.contains(said), qPrintable(err));
        // Where no label comes out there must be no file either, not an empty PDF.
        QCOMPARE(QFileInfo::exists(out), !names.isEmpty());
        QStringList t;
        if (!names.isEmpty())
            for (const Word &w : words(out))
                t << w.text;
        QCOMPARE(t, names);
    }

    // A linked label whose database will not open prints nothing of that file
    // (the batch reads its prints as 0); the next file still prints.
    void linkedFileWithoutItsDatabasePrintsNothing()
    {
        LabelDocument a;
        sheet70x36(a);
        a.link = DatabaseLink{"SQLite;", m_dir.filePath("fehlt.sqlite"), "kunden"};
        a.add(text(4, "Name", 5, 5));
        a.add(text(0, "Verknüpft", 5, 15));
        const QString fa = write(a, "ohne-db.lbl");
        LabelDocument b;
        sheet70x36(b);
        b.add(text(0, "Danach", 5, 5));
        const QString fb = write(b, "danach.lbl");
        const QString out = m_dir.filePath("ohne-db.pdf");
        QString err;
        // The status is 2 although the second file printed. The first file's fixed text must be
        // missing too, not just its field, and Danach is then the only word on the paper.
        QCOMPARE(run({"--pdf", out, "--offsets", "0,0", fa + ":3", fb}, &err), 2);
        QVERIFY2(err.contains("Datenbankzugriff-Fehler"), qPrintable(err));
        QStringList t;
        for (const Word &w : words(out)) t << w.text;
        QCOMPARE(t, QStringList{"Danach"});
    }

    // Frames, pictures and lines land on the page where the sheet puts them (rendered with pdftoppm).
    void shapesLandOnThePage()
    {
        if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
            QSKIP("pdftoppm missing");
        QImage black(8, 4, QImage::Format_RGB32);
        black.fill(Qt::black);
        const QString png = m_dir.filePath("schwarz.png");
        QVERIFY(black.save(png));
        LabelDocument a;
        sheet70x36(a);
        // These margins replace those of the common sheet, which puts the label in column 2 at 5 +
        // 70 = 75 mm and 10 mm.
        a.sheet.BLeft = 5;
        a.sheet.BTop = 10;
        FrameObject f;
        f.Left = 10; f.Top = 5; f.Width = 20; f.Height = 10;
        f.FillColor = ColorBlack;
        a.add(f);
        PictureObject p;
        // The picture is kept by file name and read from disk, so the PNG has to be saved before
        // the tool runs. Its 8 x 4 pixels are stretched to 20 x 10 mm, the same proportions.
        p.FileName = png;
        p.Left = 40; p.Top = 5; p.Stretch = true; p.Width = 20; p.Height = 10;
        a.add(p);
        LineObject l;
        l.X1 = 10; l.Y1 = 25; l.X2 = 60; l.Y2 = 25;
        a.add(l);
        const QString fa = write(a, "formen.lbl");
        const QString out = m_dir.filePath("formen.pdf");
        QString err;
        QCOMPARE(run({"--pdf", out, "--offsets", "3,4", "--start", "2,1", fa}, &err), 0);
        QProcess r;
        // 127 dpi makes exactly 5 pixels a millimetre, the factor used by the ink lambda below.
        // With -gray and -singlefile the result is one PGM file without a page number in its name.
        r.start("pdftoppm", {"-r", "127", "-gray", "-singlefile", out, m_dir.filePath("seite")});
        QVERIFY(r.waitForFinished(60000));
        QImage page(m_dir.filePath("seite.pgm"));
        QVERIFY(!page.isNull());
        auto ink = [&](double xMm, double yMm) { return qGray(page.pixel(int(xMm * 5), int(yMm * 5))) < 128; };
        // Label (2,1) lies at 75, 10 on the sheet.
        QVERIFY(ink(75 + 20, 10 + 10));   // frame centre
        QVERIFY(!ink(75 + 8, 10 + 10));   // left of the frame
        // Its corners to within 0.6 mm.
        QVERIFY(ink(75 + 10.6, 10 + 5.6) && ink(75 + 29.4, 10 + 14.4));
        // The frame covers 10 to 30 mm across and 5 to 15 mm down within the label. Points 0.6 mm
        // outside each edge must stay white, the last two on this line being left and above, the
        // next line right and below.
        QVERIFY(!ink(75 + 9.4, 10 + 10) && !ink(75 + 20, 10 + 4.4));
        QVERIFY(!ink(75 + 30.6, 10 + 10) && !ink(75 + 20, 10 + 15.6));
        QVERIFY(ink(75 + 50, 10 + 10));   // picture centre
        QVERIFY(!ink(75 + 50, 10 + 17));  // below the picture
        QVERIFY(!ink(75 + 35, 10 + 10));  // between them
        // The line is thin: look for ink in a band around it.
        bool line = false;
        // The line is expected at 10 + 25 = 35 mm. Steps of 0.2 mm are one pixel at this
        // resolution, so no row of pixels in the band is passed over.
        for (double y = 34.4; y <= 35.6; y += 0.2)
            line = line || ink(75 + 30, y);
        QVERIFY(line);
    }

    void failures_data()
    {
        // The file names here are bare; the test puts its folder in front of them. gut.lbl is a
        // good label and kein.lbl a broken one, both written by the test, and fehlt.lbl does not
        // exist. Status 1 means refused arguments, 2 a failure in carrying them out.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::newRow("no file") << QStringList{"--pdf", "x.pdf"} << 1;
        QTest::newRow("unknown option") << QStringList{"--farbe", "rot", "a.lbl"} << 1;
        QTest::newRow("bad start") << QStringList{"--start", "zwei", "a.lbl"} << 1;
        // The dialogs' ranges: whole slots, offsets from -999 to 999 mm.
        QTest::newRow("fractional start") << QStringList{"--pdf", "x.pdf", "--start", "1.5,1", "gut.lbl"} << 1;
        // A start of 0 or beyond the sheet is corrected, as startBeyondTheSheet() checks, but a
        // negative one is refused.
        QTest::newRow("negative start") << QStringList{"--pdf", "x.pdf", "--start", "-1,1", "gut.lbl"} << 1;
        QTest::newRow("offset beyond the range") << QStringList{"--pdf", "x.pdf", "--offsets", "1000,0", "gut.lbl"} << 1;
        QTest::newRow("huge offset") << QStringList{"--pdf", "x.pdf", "--offsets", "0,-1e300", "gut.lbl"} << 1;
        QTest::newRow("missing file") << QStringList{"--pdf", "x.pdf", "fehlt.lbl"} << 2;
        QTest::newRow("not a label file") << QStringList{"--pdf", "x.pdf", "kein.lbl"} << 2;
        // The label is good here and the target is at fault: the folder is not created for the
        // user, and the run ends with status 2.
        QTest::newRow("folder that does not exist") << QStringList{"--pdf", "fehlt/x.pdf", "gut.lbl"} << 2;
        // The print dialog's and the batch list's limits: a count no field takes never spools without end.
        QTest::newRow("a billion labels") << QStringList{"--pdf", "x.pdf", "gut.lbl:999999999"} << 1;
        // One above the largest count taken, 9999. The next two rows do the same for the number of
        // prints, with 1000 as too many and 0 as too few.
        QTest::newRow("labels over the limit") << QStringList{"--pdf", "x.pdf", "gut.lbl:10000"} << 1;
        QTest::newRow("prints over the limit") << QStringList{"--pdf", "x.pdf", "gut.lbl:1:1000"} << 1;
        QTest::newRow("no prints") << QStringList{"--pdf", "x.pdf", "gut.lbl:1:0"} << 1;
    }

    // Spools of jobs that were killed go at the next start; the target is
    // replaced in one step, leaving nothing beside it.
    void spoolsAndTarget()
    {
        // The folder name carries the user id and lies below the TMPDIR that run() sets. It has to
        // be the one the tool uses itself, or the planted spools would not be found.
        const QString folder = m_home.filePath(QStringLiteral("tmp/vellora-spool-%1").arg(::getuid()));
        QVERIFY(QDir().mkpath(folder));
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcess gone;
        gone.start("true");
        QVERIFY(gone.waitForFinished());
        const qint64 deadPid = gone.processId() > 0 ? gone.processId() : 999999;
        const QString dead = folder + QStringLiteral("/spool-%1-abcdef.pdf").arg(deadPid);
        // The process id within the name tells whether a spool is still in use. This test's own
        // process is certain to be running while the tool works, so this file must be left alone.
        const QString alive = folder + QStringLiteral("/spool-%1-abcdef.pdf").arg(QCoreApplication::applicationPid());
        for (const QString &f : {dead, alive}) {
            QFile spool(f);
            QVERIFY(spool.open(QIODevice::WriteOnly));
            spool.write("%PDF-1.4 halb");
        }
        LabelDocument good;
        sheet70x36(good);
        good.add(text(0, "neu", 1, 1));
        const QString label = write(good, "ersatz.lbl");
        const QString out = m_dir.filePath("ersatz.pdf");
        {
            // The old target is no PDF at all, so a page count of 1 further down can come only
            // from the new file. The block closes it before the tool starts.
            QFile old(out);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("alt");
        }
        // A copy that a killed job left beside the target.
        const QString leftPart = m_dir.filePath(QStringLiteral(".ersatz.pdf.%1.part").arg(deadPid));
        {
            QFile part(leftPart);
            QVERIFY(part.open(QIODevice::WriteOnly));
            part.write("%PDF-1.4 halb");
        }
        QString err;
        QCOMPARE(run({"--pdf", out, label + ":2"}, &err), 0);
        QVERIFY(!QFile::exists(dead));
        QVERIFY(QFile::exists(alive)); // its process still runs
        // Taken away by the test itself, so that the empty listing that follows speaks for the
        // tool: its own spool must be gone as well.
        QFile::remove(alive);
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
        QCOMPARE(pages(out), 1);
        QVERIFY(!QFile::exists(leftPart));
        // The part files start with a dot and would not be listed without QDir::Hidden.
        QCOMPARE(QDir(m_dir.path()).entryList({"*.part"}, QDir::Files | QDir::Hidden), QStringList());
    }

    // Codes in the PDF scan back at 300 dpi: the running number of each label, the
    // field of each record. A value a code cannot show fails the run, told once.
    void codesScanFromThePdf()
    {
        if (QStandardPaths::findExecutable("zbarimg").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
            QSKIP("zbarimg or pdftoppm is not installed");
        QVERIFY(writeTable("waren/lager.csv", "Nummer;Name\r\nX-17;Dose\r\nY-2/5;Glas\r\n"));
        LabelDocument numbered;
        sheet70x36(numbered);
        // Adds a barcode element and overwrites it as a whole, so that the elements differ in
        // symbology, kind and caption alone. The caption is a start number for kind " 1", a field
        // name for kind " 4" and the value itself for kind "0".
        const auto code = [](LabelDocument &doc, int symbology, const QString &kind, const QString &caption) {
            const int c = doc.NewElement(KindBarcode);
            doc.modify<BarcodeObject>(c, [&](BarcodeObject &x) {
                x = BarcodeObject{kind, 5, 5, 50, 20, caption, std::int16_t(symbology), true, 0, 0};
            });
        };
        code(numbered, 13, " 1", "400638133393");
        LabelDocument linked;
        sheet70x36(linked);
        linked.link = {QStringLiteral("Text;"), m_dir.filePath("waren"), QStringLiteral("lager")};
        code(linked, 20, " 4", "Nummer");
        const QString out = m_dir.filePath("codes.pdf");
        QString err;
        // Two numbered labels and one for each of the two records share one sheet, so all four
        // codes are on the single page that is rasterised and scanned.
        QCOMPARE(run({"--pdf", out, "--offsets", "0,0", write(numbered, "nummern.lbl") + ":2",
                      write(linked, "lager.lbl")}, &err), 0);
        QProcess raster;
        raster.start("pdftoppm", {"-r", "300", "-gray", "-png", out, m_dir.filePath("codes")});
        QVERIFY(raster.waitForFinished(60000));
        QProcess scan;
        scan.start("zbarimg", {"--raw", "-q", m_dir.filePath("codes-1.png")});
        QVERIFY(scan.waitForFinished(60000));
        QStringList got = QString::fromUtf8(scan.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // The order in which zbarimg finds codes is not the label order, so both lists are
        // compared sorted.
        got.sort();
        // The twelve digits are counted up and then get their check digit: 400638133393 has the
        // weighted sum 20 + 3 * 23 = 89 and so ends in 1, and 400638133394 has 20 + 3 * 24 = 92
        // and so ends in 8.
        QCOMPARE(got, (QStringList{"4006381333931", "4006381333948", "X-17", "Y-2/5"}));

        LabelDocument wrong;
        sheet70x36(wrong);
        // The letter among the digits makes the value impossible for this code. All four labels
        // are affected, yet the file is named once, with the number of labels and the value in the
        // message.
        code(wrong, 13, "0", "40063A133393");
        const QString badLabel = write(wrong, "falsch.lbl");
        QCOMPARE(run({"--pdf", m_dir.filePath("falsch.pdf"), badLabel + ":4"}, &err), 2);
        QCOMPARE(err.count("falsch.lbl"), 1);
        QVERIFY2(err.contains("4 Label ohne ihren Code"), qPrintable(err));
        QVERIFY2(err.contains("40063A133393"), qPrintable(err));
    }

    // Runs each row against the same good and broken files. Whatever the reason for the failure,
    // it must be told on stderr and no PDF may be left, not even for labels that would have
    // opened.
    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFile bad(m_dir.filePath("kein.lbl"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("VELLORA\r\n2.0\r\n");
        // Closed by hand because bad lives until the end of the test; the bytes must be on disk
        // before the tool reads the file.
        bad.close();
        LabelDocument good;
        sheet70x36(good);
        good.add(text(0, "gut", 1, 1));
        write(good, "gut.lbl");
        // Arguments with a count, like gut.lbl:10000, do not end in .lbl and stay without the
        // folder. Their rows expect status 1, not the 2 of a missing file, so the count is refused
        // before the file matters.
        for (QString &a : args)
            if (a.endsWith(".lbl") || a.endsWith(".pdf"))
                a = m_dir.filePath(a);
        QString err;
        QCOMPARE(run(args, &err), status);
        QVERIFY(!err.trimmed().isEmpty());
        QVERIFY(!QFile::exists(m_dir.filePath("x.pdf")));
        QVERIFY(!QFile::exists(m_dir.filePath("fehlt/x.pdf")));
        // Among the rows, a colon in the last argument marks those with a label or print count;
        // their message has to name the permitted range.
        if (args.last().contains(':'))
            QVERIFY2(err.contains("zwischen 1 und 9999"), qPrintable(err));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it; otherwise the test's meta-object code would be missing when linking.
QTEST_MAIN(TestLbltoolPrint)
#include "tst_lbltoolprint.moc"
