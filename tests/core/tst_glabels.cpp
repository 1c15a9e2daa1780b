// SPDX-License-Identifier: GPL-2.0-or-later
// gLabels files opened as labels: files saved by Debian's gLabels 3 (tests/fixtures/glabels,
// with gLabels' own PDF of each), printed by lbltool and compared word by word; and
// hostile files (a gzip bomb, entities, deep nesting) refused with a reason.
#include "databaselink.h"
#include "glabelsfile.h"
#include "labeldocument.h"
#include "labelfile.h"
#include "settings.h"
#include "userprompts.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

namespace {

// One inch is 72 points or 25.4 mm, so a millimetre is about 2.835 points. Dividing a PDF
// coordinate by this gives millimetres: 28.35 / 2.835 is 10 mm.
constexpr double kPtPerMm = 72 / 25.4;

// x and y are the upper left corner of the word's box, counted from the upper left corner of the
// page as pdftotext reports it. A text printed on several labels gives one entry for each place.
struct Word {
    double x, y; // mm
    QString text;
};

// Runs pdftotext on page one and reads the word boxes from its standard output. A failed start, a
// timeout or an unreadable PDF shows up as an empty or short list, not as an error, so the caller
// has to check that there are words to compare.
QList<Word> firstPageWords(const QString &pdf)
{
    QProcess p;
    p.start("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
    p.waitForFinished(30000);
    // Captures xMin, yMin and the text; xMax and yMax have to be present but are dropped. The text
    // ends at the next angle bracket, and entities such as &amp; stay as pdftotext wrote them, on
    // both sides of the comparison alike.
    static const QRegularExpression re(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"[\\d.]+\">([^<]*)</word>");
    QList<Word> out;
    for (auto it = re.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        out.append({m.captured(1).toDouble() / kPtPerMm, m.captured(2).toDouble() / kPtPerMm, m.captured(3)});
    }
    return out;
}

// Packs the bytes in memory into one gzip stream, as gLabels stores its documents. The whole input
// goes through one deflate() call, so the output buffer must be large enough from the start.
QByteArray gzip(const QByteArray &data)
{
    z_stream zs{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own
    // zlib wrapper.
    deflateInit2(&zs, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // deflateBound() needs the initialised stream, because the upper limit depends on the
    // parameters chosen above. With that much room Z_FINISH can complete in a single call.
    QByteArray out(int(deflateBound(&zs, uLong(data.size()))), '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    // Cuts the buffer from the upper limit to the bytes really written; otherwise zero bytes would
    // trail the gzip stream.
    out.resize(int(zs.total_out));
    deflateEnd(&zs);
    return out;
}

// The beginning of a document with the root element still open: a test appends its objects and the
// closing Glabels-document tag. The labels measure 60 x 30 mm at steps of 63 x 32 mm, which leaves
// gaps of 3 mm and 2 mm. letterPaper() replaces the size attribute, so its spelling here matters.
const QByteArray kHead = "<?xml version=\"1.0\"?>\n<Glabels-document xmlns=\"http://glabels.org/xmlns/3.0/\">\n"
                         "<Template brand=\"Test\" part=\"1\" size=\"A4\">"
                         "<Label-rectangle id=\"0\" width=\"60mm\" height=\"30mm\">"
                         "<Layout nx=\"3\" ny=\"8\" x0=\"10mm\" y0=\"20mm\" dx=\"63mm\" dy=\"32mm\"/>"
                         "</Label-rectangle></Template>\n";

} // namespace

// Tests the import in two ways. Some tests call readLabelFile() in this process through read() and
// inspect the LabelDocument and the recorded messages; others run the built lbltool through
// lbltool() and look at its PDF, its exit code or its output. Both work on files in m_dir, which
// is shared by all tests of the run, so file names must not collide by accident.
class TestGlabels : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Serves as the home folder of the started lbltool, so that the settings of the user running
    // the tests neither influence the result nor get changed.
    QTemporaryDir m_home;

    // FIXTURES_DIR has to be a string literal set by the build, since it is joined to the next
    // literal at compile time. An empty name gives the folder itself, which copyFixtures() uses
    // for its listing.
    static QString fixture(const QString &name) { return QStringLiteral(FIXTURES_DIR "/glabels/") + name; }

    // The fixtures copied, so pictures an import saves land in the test's folder.
    QString copyFixtures()
    {
        const QString to = m_dir.filePath("fixtures");
        QDir().mkpath(to);
        // QFile::copy() does not overwrite. When a later test or data row calls this again, the
        // copies made first stay as they are, together with whatever an import has saved beside
        // them.
        for (const QString &f : QDir(fixture("")).entryList(QDir::Files))
            QFile::copy(fixture(f), to + '/' + f);
        return to;
    }

    // Runs the built command line tool to its end and returns its exit code. A tool that does not
    // start, takes longer than two minutes or crashes gives -1, which no test expects. Standard
    // error is handed back if err is given; standard output is not.
    int lbltool(const QStringList &args, QString *err = nullptr)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home.path());
        env.insert("XDG_CONFIG_HOME", m_home.filePath(".config"));
        // Lets Qt run without a display, as on a build machine.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Names a socket in the temporary home that nothing here creates, so the result does not
        // depend on the print server or the printers of the machine.
        env.insert("CUPS_SERVER", m_home.filePath("kein-cups.sock"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(BIN_DIR "/cli/lbltool"), args);
        if (!p.waitForFinished(120000)) {
            p.kill();
            return -1;
        }
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        // After a crash exitCode() has no meaning, so the exit status is asked first.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // Reads with a context that has just the prompts set. No openLink callback is given, so a test
    // that needs the linked table opened builds its own context, as colonMerge() does.
    ReadResult read(const QString &path, LabelDocument &doc, RecordingPrompts &prompts)
    {
        LabelReadContext ctx;
        ctx.prompts = &prompts;
        return readLabelFile(path, doc, ctx);
    }

    // Writes the file into m_dir and returns its full path. Leaving the function destroys the
    // QFile, which flushes and closes it, so the reader finds all bytes. An existing file of that
    // name is replaced; refused() relies on this, as its rows share one name.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

private slots:
    // Runs once before the tests and moves the standard paths and the settings store to test
    // locations, before the first document is created.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        SettingsStore::setFolder(m_dir.filePath("settings"));
    }

    // The counts are checked by position in imported(), so their order is fixed. The rotated file
    // holds three objects but expects two texts and no line: the slanted line leaves no element,
    // just its note. The notes are compared in the order of the report, each as a part of the full
    // text.
    void imported_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<int>>("counts"); // texts, pictures, lines, frames, codes, blocks
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QStringList>("notes");
        QTest::newRow("address over CSV") << "adresse.glabels" << QList<int>{1, 0, 1, 1, 0, 1} << true << QStringList{};
        QTest::newRow("shelf with code and picture")
            << "regal.glabels" << QList<int>{1, 1, 0, 0, 1, 0} << false << QStringList{};
        QTest::newRow("rotated text, diagonal line")
            << "gedreht.glabels" << QList<int>{2, 0, 0, 0, 0, 0} << false
            << QStringList{"Objekt 1 (Text „Schräg“) ist gedreht", "Objekt 3 (Linie) ist schräg"};
    }
    // Reads a copied fixture and compares the element counts, the database link and the import
    // report. The size of the report is compared before its entries: QCOMPARE leaves the function
    // on a mismatch, so the loop below cannot index past the end.
    void imported()
    {
        QFETCH(QString, file);
        QFETCH(QList<int>, counts);
        QFETCH(bool, linked);
        QFETCH(QStringList, notes);
        const QString folder = copyFixtures();
        LabelDocument doc;
        RecordingPrompts prompts;
        QCOMPARE(read(folder + '/' + file, doc, prompts), ReadResult::Read);
        QCOMPARE(doc.sheet.LabelsX, std::int16_t(3));
        QCOMPARE(doc.elementCount(KindText), counts[0]);
        QCOMPARE(doc.elementCount(KindPicture), counts[1]);
        QCOMPARE(doc.elementCount(KindBlock), counts[5]);
        QCOMPARE(doc.elementCount(KindLine), counts[2]);
        QCOMPARE(doc.elementCount(KindFrame), counts[3]);
        QCOMPARE(doc.elementCount(KindBarcode), counts[4]);
        QCOMPARE(!doc.link.DbType.isEmpty(), linked);
        QCOMPARE(doc.importReport.size(), notes.size());
        for (int i = 0; i < notes.size(); ++i)
            QVERIFY2(doc.importReport[i].contains(notes[i]), qPrintable(doc.importReport[i]));
        // One message names all of it; none when everything came over.
        QCOMPARE(prompts.messages.size(), notes.isEmpty() ? 0 : 1);
    }

    // Our print of each file against gLabels' own PDF of it: every word of ours
    // stands where gLabels put it, within half a millimetre.
    void printedLikeGlabels_data()
    {
        // The file column is a name without suffix, from which the label file, our PDF and the
        // reference PDF are derived. The status is the exit code expected from printing: 2 for the
        // rotated file, whose import leaves notes, and 0 for the other two.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("unmapped"); // words gLabels draws otherwise on purpose
        QTest::addColumn<int>("status");
        QTest::newRow("address") << "adresse" << QStringList{} << 0;
        // The skipped word is the data of the barcode. shelfCodeScans() checks it by reading the
        // bars instead.
        QTest::newRow("shelf") << "regal" << QStringList{"REGAL-0012"} << 0;
        QTest::newRow("rotated") << "gedreht" << QStringList{"Schräg"} << 2;
    }
    // Prints the fixture to PDF, extracts the words of both PDFs and looks for the nearest word of
    // the same text on gLabels' page. The check runs one way: a word that is missing from our
    // print is not noticed here.
    void printedLikeGlabels()
    {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QFETCH(QString, file);
        QFETCH(QStringList, unmapped);
        QFETCH(int, status);
        const QString folder = copyFixtures();
        const QString pdf = m_dir.filePath(file + ".pdf");
        QString err;
        // gLabels prints a whole sheet of a label without records.
        const QString arg = folder + '/' + file + ".glabels" + (file == "adresse" ? QString() : QStringLiteral(":24"));
        // The shelf and rotated files are passed with a number behind a colon, as in
        // regal.glabels:24, while the address file goes without one.
        QCOMPARE(lbltool({"print", "--pdf", pdf, arg}, &err), status);
        const QList<Word> ours = firstPageWords(pdf);
        const QList<Word> theirs = firstPageWords(fixture(file + "-glabels.pdf"));
        QVERIFY(!ours.isEmpty());
        // gLabels lays words out with hinted advances, so only a line's first word
        // is held to its x; every word is held to its line.
        int compared = 0;
        for (const Word &w : ours) {
            if (unmapped.contains(w.text))
                continue;
            // A word is the first of its line if no other word lies within 0.2 mm of its height
            // and more than 0.1 mm further left. With words at x 12 and 25 on one line, the first
            // is the one at 12. Labels side by side share a line here, so just the leftmost word
            // across the page is held to its x.
            const bool first = std::none_of(ours.begin(), ours.end(), [&w](const Word &o) {
                return std::abs(o.y - w.y) < 0.2 && o.x < w.x - 0.1;
            });
            // Stays at this huge value if gLabels' page has no such word, and then fails the limit
            // below.
            double best = 1e9;
            // The same text can stand on many labels, so the nearest occurrence counts. An offset
            // of 0.2 mm both ways gives a distance of 0.28 mm for a first word; for a later word
            // just the 0.2 mm in height count.
            for (const Word &g : theirs)
                if (g.text == w.text)
                    best = std::min(best, first ? std::hypot(g.x - w.x, g.y - w.y) : std::abs(g.y - w.y));
            QVERIFY2(best <= 0.5, qPrintable(QStringLiteral("%1 at %2,%3 mm: %4 mm from gLabels' place")
                                                 .arg(w.text)
                                                 .arg(w.x)
                                                 .arg(w.y)
                                                 .arg(best)));
            ++compared;
        }
        // Without this the test would pass if all our words were among the skipped ones.
        QVERIFY(compared > 0);
    }

    // Checks the barcode by use: print to PDF, turn the page into a picture, let zbarimg read it.
    // The expected output holds the code type as well as the data, so the right data in another
    // symbology fails too.
    void shelfCodeScans()
    {
        if (QStandardPaths::findExecutable("zbarimg").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
            QSKIP("zbarimg or pdftoppm is not installed");
        const QString folder = copyFixtures();
        const QString pdf = m_dir.filePath("code.pdf");
        QCOMPARE(lbltool({"print", "--pdf", pdf, folder + "/regal.glabels"}), 0);
        QProcess raster;
        // At 300 dpi a millimetre has about 12 pixels, enough to keep the bars apart. With
        // -singlefile the output is named code.png without a page number, the name the scanner is
        // given below.
        raster.start("pdftoppm", {"-r", "300", "-png", "-singlefile", pdf, m_dir.filePath("code")});
        QVERIFY(raster.waitForFinished(60000));
        QProcess scan;
        scan.start("zbarimg", {"-q", m_dir.filePath("code.png")});
        QVERIFY(scan.waitForFinished(60000));
        // zbarimg prints one line for each symbol found, so a second code on the page would fail
        // the comparison as well.
        QCOMPARE(QString::fromUtf8(scan.readAllStandardOutput()).trimmed(), QStringLiteral("CODE-128:REGAL-0012"));
    }

    // Saved again as a label of ours, the import reads back the same; the dump
    // lists what the import changed.
    void resaveAndDump()
    {
        const QString folder = copyFixtures();
        const QString out = m_dir.filePath("gedreht.LBL");
        // Saving succeeds with 0 although the same file gives 2 when printed.
        QCOMPARE(lbltool({"resave", folder + "/gedreht.glabels", out}), 0);
        LabelDocument again;
        RecordingPrompts prompts;
        QCOMPARE(read(out, again, prompts), ReadResult::Read);
        QCOMPARE(again.elementCount(KindText), 2);
        // The changes were made during the first import. The saved file is one of our own labels,
        // so reading it has nothing left to report.
        QVERIFY(again.importReport.isEmpty());

        QProcess dump;
        // Started directly because the JSON comes on standard output, which lbltool() does not
        // hand back.
        dump.start(QStringLiteral(BIN_DIR "/cli/lbltool"), {"dump", folder + "/gedreht.glabels"});
        QVERIFY(dump.waitForFinished(60000));
        const QString json = QString::fromUtf8(dump.readAllStandardOutput());
        QVERIFY(json.contains("ist schräg"));
        QCOMPARE(dump.exitCode(), 0);
    }

    // gLabels 3 keeps embedded pictures as GdkPixdata; the import saves them as PNG beside the file.
    void embeddedPicture()
    {
        // 2 x 1 RGB pixels, run-length coded: one run of 2 red pixels.
        QByteArray pix;
        // Appends a number as four bytes, highest byte first, whatever the byte order of the
        // machine: 6 becomes 00 00 00 06.
        auto be32 = [&pix](quint32 v) {
            for (int s = 24; s >= 0; s -= 8)
                pix.append(char(v >> s & 0xff));
        };
        be32(0x47646b50);
        // The length covers the header and the pixel data: six numbers of 4 bytes make 24, and the
        // single run appended last has 4 bytes. A change to the pixels has to change this sum too.
        be32(24 + 4);
        be32(0x01 | 0x01 << 16 | 0x02 << 24);
        // Bytes in one row: 2 pixels of 3 bytes each. Width and height follow.
        be32(6);
        be32(2);
        be32(1);
        // The high bit of the first byte marks a run and the other seven bits give its length:
        // 0x82 is a run of 2. The three bytes after it are the red, green and blue of the repeated
        // pixel.
        pix.append(char(0x82)).append(char(0xff)).append(char(0)).append(char(0));
        // The picture object finds its data by name: src of the object and name of the Pixdata
        // element must be equal.
        const QByteArray xml = kHead
            + "<Objects id=\"0\" rotate=\"False\"><Object-image x=\"1mm\" y=\"1mm\" w=\"10mm\" h=\"5mm\" src=\"rot.png\"/>"
              "</Objects><Data><Pixdata name=\"rot.png\" encoding=\"Base64\">"
            + pix.toBase64() + "</Pixdata></Data></Glabels-document>";
        const QString path = writeFile("eingebettet.glabels", gzip(xml));
        LabelDocument doc;
        RecordingPrompts prompts;
        QCOMPARE(read(path, doc, prompts), ReadResult::Read);
        QCOMPARE(doc.elementCount(KindPicture), 1);
        const PictureObject p = doc.table<PictureObject>().value(doc.indices(KindPicture).first());
        const QImage img(doc.resolvePath(p.FileName));
        QCOMPARE(img.size(), QSize(2, 1));
        // The second pixel exists just through the run, so its colour shows that the run was
        // expanded and not merely its first pixel copied.
        QCOMPARE(img.pixelColor(1, 0), QColor(Qt::red));
        QCOMPARE(p.Width, 10.f);
    }

    // A Letter template stays on Letter paper, its labels where gLabels puts them.
    void letterPaper()
    {
        QByteArray xml = kHead + "<Objects id=\"0\" rotate=\"False\"/></Glabels-document>";
        // Acts on the copy in xml; kHead stays at A4 for the other tests. The file is written
        // unpacked, so this also covers reading plain XML without gzip.
        xml.replace("size=\"A4\"", "size=\"US-Letter\"");
        const QString path = writeFile("letter.glabels", xml);
        LabelDocument doc;
        RecordingPrompts prompts;
        QCOMPARE(read(path, doc, prompts), ReadResult::Read);
        QCOMPARE(doc.sheet.Paper.kind, PaperKind::Letter);
        // The left margin is x0 of the layout, 10 mm, unchanged by the other paper. The label size
        // is compared with a tolerance.
        QCOMPARE(doc.sheet.BLeft, 10.f);
        QVERIFY(std::abs(doc.sheet.LabelWidth - 60) < 0.01);
        QVERIFY(std::abs(doc.sheet.LabelHeight - 30) < 0.01);
    }

    // A colon-separated merge source becomes the text link with the table's own fields.
    void colonMerge()
    {
        // src names the table without a folder, so it has to lie beside the label file, which
        // writeFile() ensures.
        writeFile("liste.csv", "Name:Ort\nErika:Berlin\n");
        const QString path = writeFile("doppelpunkt.glabels", kHead + "<Objects id=\"0\" rotate=\"False\"/>"
                                                              "<Merge type=\"Text/Colon/Line1Keys\" src=\"liste.csv\"/>"
                                                              "</Glabels-document>");
        LabelDocument doc;
        RecordingPrompts prompts;
        LabelReadContext ctx;
        ctx.prompts = &prompts;
        // The reader calls this to open the table it found in the file. Without it there would be
        // no field names to check below.
        ctx.openLink = [](LabelDocument &d, UserPrompts &p) { openLinkedDatabase(d, p); };
        QCOMPARE(readLabelFile(path, doc, ctx), ReadResult::Read);
        QCOMPARE(doc.link.DbTable, QStringLiteral("liste"));
        QVERIFY(doc.LinkComplete);
        // Ort is a field of its own only if the first line was split at the colon; with another
        // separator the one field would be called Name:Ort.
        QVERIFY2(doc.FieldNames.contains("Ort"), qPrintable(doc.FieldNames.join(',')));
    }

    // glabels-qt writes lines as <p> and fields as ${name}, also inside a code's data.
    void glabelsQtFile()
    {
        // This root element has a version but no namespace, unlike kHead, so the file is written
        // out in full. The colour is given as red, green, blue and opacity: ff 00 00 ff is opaque
        // red.
        const QByteArray xml =
            "<?xml version=\"1.0\"?><Glabels-document version=\"4.0\">"
            "<Template brand=\"Test\" part=\"1\" size=\"A4\"><Label-rectangle id=\"0\" width=\"60mm\" height=\"30mm\">"
            "<Layout nx=\"3\" ny=\"8\" x0=\"10mm\" y0=\"20mm\" dx=\"63mm\" dy=\"32mm\"/></Label-rectangle></Template>"
            "<Objects id=\"0\" rotate=\"False\">"
            "<Object-text x=\"2mm\" y=\"2mm\" w=\"40mm\" h=\"6mm\" font_family=\"DejaVu Sans\" font_size=\"11\" "
            "font_weight=\"bold\" align=\"right\" valign=\"top\" color=\"0xff0000ff\"><p>Lager {1}</p></Object-text>"
            "<Object-barcode x=\"2mm\" y=\"10mm\" w=\"40mm\" h=\"15mm\" backend=\"\" style=\"code128\" text=\"true\" "
            "checksum=\"true\" data=\"A${Nr}-${Name}\"/>"
            "</Objects></Glabels-document>";
        const QString path = writeFile("qt.glabels", xml);
        LabelDocument doc;
        RecordingPrompts prompts;
        QCOMPARE(read(path, doc, prompts), ReadResult::Read);
        QCOMPARE(doc.elementCount(KindText), 1);
        const TextObject t = doc.table<TextObject>().value(doc.indices(KindText).first());
        // Braces without a dollar sign are plain text in glabels-qt, so they have to arrive
        // unchanged and must not be taken for a field.
        QCOMPARE(t.Caption, QStringLiteral("Lager {1}"));
        QVERIFY(t.FontBold);
        QCOMPARE(t.ForeColor, OleColor(0x0000ff)); // red, in the file's BGR order
        QCOMPARE(t.Alignment, std::int16_t(1));
        const BarcodeObject c = doc.table<BarcodeObject>().value(doc.indices(KindBarcode).first());
        // The data mixes fixed text with fields, so the code becomes a template, and each ${name}
        // turns into {name}.
        QCOMPARE(c.textKind(), int(TextTemplate));
        QCOMPARE(c.Caption, QStringLiteral("A{Nr}-{Name}"));
        QCOMPARE(c.Symbology, std::int16_t(20));
    }

    // Each row pairs the bytes of a file with a part of the message it has to cause. The reason
    // matters as much as the refusal: a row refused for another cause than its own fails.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QByteArray bomb = kHead + "<Objects id=\"0\" rotate=\"False\">";
        // 80 MiB of blanks pack into a small file, so the size on disk gives no hint and the limit
        // has to act while unpacking.
        bomb += QByteArray(80 * 1024 * 1024, ' ');
        bomb += "</Objects></Glabels-document>";
        QTest::newRow("gzip bomb") << gzip(bomb) << "entpackt sich auf mehr als";
        QTest::newRow("external entity")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                          "<Glabels-document>&x;</Glabels-document>")
            << "Entitäten";
        // The 12000 letters are replaced in groups of six by <Span>, which gives 2000 opened
        // elements and no closing tag. The nesting has to be reported before the missing end tags
        // are, so the depth must be noticed while reading.
        QTest::newRow("deep nesting") << kHead + QByteArray(2000 * 6, 'x').replace("xxxxxx", "<Span>")
                                      << "verschachtelt";
        QTest::newRow("round labels")
            << QByteArray("<?xml version=\"1.0\"?><Glabels-document><Template brand=\"A\" part=\"R\" size=\"A4\">"
                          "<Label-round id=\"0\" radius=\"20mm\"><Layout nx=\"2\" ny=\"3\"/></Label-round>"
                          "</Template><Objects id=\"0\" rotate=\"False\"/></Glabels-document>")
            << "runde Etiketten";
        QTest::newRow("not gLabels") << QByteArray("<?xml version=\"1.0\"?><svg/>") << "kein gLabels-Dokument";
        // Ends in the middle of a tag, as a file cut off while being copied does.
        QTest::newRow("broken XML") << kHead + "<Objects><Object-text" << "kein gültiges XML";
    }
    // A refusal shows exactly one message and leaves no text element in the document.
    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString path = writeFile("feindlich.glabels", bytes);
        LabelDocument doc;
        RecordingPrompts prompts;
        QCOMPARE(read(path, doc, prompts), ReadResult::Refused);
        QCOMPARE(prompts.messages.size(), 1);
        QVERIFY2(prompts.messages[0].text.contains(reason), qPrintable(prompts.messages[0].text));
        QCOMPARE(doc.elementCount(KindText), 0);
    }

    // The factors follow from the inch: 36 pt is half an inch, 12.7 mm, and 6 pc are 72 pt, as a
    // pica has 12 points. A number without a unit counts as points. -1 stands for text that is no
    // length; 12 parsecs begins with a valid number but must still be refused as a whole.
    void lengths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("mm");
        QTest::newRow("mm") << "12.5mm" << 12.5;
        QTest::newRow("points") << "72pt" << 25.4;
        QTest::newRow("bare points") << "36" << 12.7;
        QTest::newRow("inches") << "1in" << 25.4;
        QTest::newRow("cm") << "2cm" << 20.0;
        QTest::newRow("pica") << "6pc" << 25.4;
        QTest::newRow("garbage") << "12 parsecs" << -1.0;
    }
    void lengths()
    {
        QFETCH(QString, text);
        QFETCH(double, mm);
        // The result is empty for text that is no length, so it has to be tested before it is
        // read. The small tolerance allows for rounding in the conversion.
        const auto v = glabels::lengthMm(text);
        if (mm < 0)
            QVERIFY(!v);
        else
            QVERIFY(v && std::abs(*v - mm) < 1e-9);
    }
};

// Supplies main() with the application object and runs the private slots as tests. The moc output
// is included below because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestGlabels)
#include "tst_glabels.moc"
