// SPDX-License-Identifier: GPL-2.0-or-later
// Print jobs drawn on several cores against the same jobs on one: the same
// words in the same places, the same codes, the same pictures, the same
// messages and progress; cancelling leaves nothing behind; a document kept
// open over several jobs stays one. Pages are deflated at the programs' own level.
#include "support_printengine.h"

#include "labeldocument.h"
#include "labelpicture.h"
#include "printerdocument.h"
#include "printjob.h"
#include "settings.h"
#include "spoolfolder.h"
#include "userprompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <zlib.h>

namespace {

// Stands in for the user interface during a job. Since steps never goes down, cancelRequested
// stays true once the limit is reached, however often it is asked afterwards.
struct Observer : PrintJobObserver {
    QList<QPoint> positions;
    int steps = 0;
    int cancelAtStep = 0; // 0: never
    void position(int c, int r) override { positions << QPoint(c, r); }
    void progressStep() override { ++steps; }
    bool cancelRequested() override { return cancelAtStep > 0 && steps >= cancelAtStep; }
};

// What one call of print leaves behind, copied out of the printer, the prompts and the observer so
// that two runs can be compared after both documents have ended.
struct Run {
    int pages = 0;
    bool delivered = false;
    QStringList messages;
    QStringList inputs;
    QList<QPoint> positions;
    int steps = 0;
};

using Setup = std::function<void(LabelDocument &, PrintJobInput &)>;

// The jobs (one per setup) into one document, ended after the last.
Run print(const QList<Setup> &jobs, int threads, const QString &pdf)
{
    // One document and one printer serve all jobs, while each job gets a fresh PrintJobInput.
    // Objects therefore pile up: in a list of three setups the third job also prints what the
    // first two added, and a table link set by the first stays in place.
    LabelDocument doc;
    pe::setSheet(doc, 3, 8, 70, 37);
    RecordingPrompts prompts;
    int answer = 0;
    Observer obs;
    PrinterDocument printer(PrintTarget{QString(), pdf}, &prompts);
    printer.setOffsets(0, 0);
    for (const Setup &setup : jobs) {
        PrintJobInput in;
        in.borderLeft = in.borderTop = 0;
        // Keeps the printer's document open after each job so that the next one continues in it;
        // EndDoc below closes it once for all of them.
        in.keepOpen = true;
        in.threads = threads;
        setup(doc, in);
        // Every asked text gets an answer of its own, so their order shows.
        prompts.inputAnswers.clear();
        // The counter runs on from job to job: the first job is offered "Antwort 1" to "Antwort
        // 400", the second starts at "Antwort 401". It begins anew with each call of print, so a
        // run on one core and a run on several are offered the same answers.
        for (int i = 0; i < 400; ++i)
            prompts.inputAnswers << QStringLiteral("Antwort %1").arg(++answer);
        const PrintJobResult r = runPrintJob(doc, printer, in, prompts, &obs);
        // A cancelled job drops the jobs after it, but the document is still ended and the results
        // so far are returned.
        if (r.cancelled)
            break;
    }
    Run out;
    out.pages = printer.pageCount();
    out.delivered = printer.EndDoc();
    for (const RecordingPrompts::Message &m : prompts.messages)
        out.messages << m.text;
    for (const RecordingPrompts::Input &i : prompts.inputs)
        out.inputs << i.preset;
    out.positions = obs.positions;
    out.steps = obs.steps;
    return out;
}

// Returns standard output only; error output and the exit code are ignored. The text "(hangs)"
// also comes back when the program cannot be started, because waitForFinished then returns false
// too.
QByteArray tool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return "(hangs)";
    return p.readAllStandardOutput();
}

// pdftotext's words with their boxes, page by page (the file's head left out).
QByteArray words(const QString &pdf)
{
    const QByteArray all = tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    return all.mid(all.indexOf("<doc>"));
}

// Every page rendered in grey at 40 dpi, and the codes zbarimg reads on each page at 150 dpi.
QList<QByteArray> pictures(const QString &pdf, const QString &folder, bool decode)
{
    // The same folders are used again for each data row and for both resolutions, so pages left
    // from an earlier, longer document would otherwise be counted with the new ones.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), decode ? QStringLiteral("150") : QStringLiteral("40"),
                                                    QStringLiteral("-gray"), pdf, folder + QStringLiteral("/p")});
    QList<QByteArray> out;
    // pdftoppm pads page numbers with zeros to equal width, so sorting by name gives page order.
    const QStringList pages = QDir(folder).entryList({QStringLiteral("p-*.pgm")}, QDir::Files, QDir::Name);
    for (const QString &page : pages) {
        const QString path = folder + QLatin1Char('/') + page;
        if (!decode) {
            // The whole file is kept, so comparing two lists compares every grey pixel and the
            // image size.
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            out << f.readAll();
            continue;
        }
        // zbarimg prints one line per code it finds. Sorting the lines makes the comparison
        // independent of the order in which it finds them on the page.
        QList<QByteArray> codes = tool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), path}).split('\n');
        std::sort(codes.begin(), codes.end());
        out << codes.join('\n');
    }
    return out;
}

// Builds a barcode object; the kind is stored as text with a leading blank, so 4 becomes " 4". The
// callers below use symbology 20 for Code 128 and 58 for the QR code.
BarcodeObject code(int symbology, int kind, const QString &caption, float left, float top, float w, float h)
{
    BarcodeObject c;
    c.Kind = QStringLiteral(" %1").arg(kind);
    c.Caption = caption;
    c.Symbology = std::int16_t(symbology);
    c.Left = left;
    c.Top = top;
    c.Width = w;
    c.Height = h;
    return c;
}

// The values follow the column order given in initTestCase: Nr, Name, Ort, Anzahl. Row 7 is 7,
// "Kundin 7", "Ort 0", 1. Anzahl runs 1, 2, 0 and repeats, so a copies field sees differing
// numbers, zero among them.
QList<QVariantList> rows(int n)
{
    QList<QVariantList> out;
    for (int i = 1; i <= n; ++i)
        out << QVariantList{i, QStringLiteral("Kundin %1").arg(i), QStringLiteral("Ort %1").arg(i % 7), i % 3};
    return out;
}

// The second byte of each deflated stream's zlib header: 0x5E for levels 2 to 5,
// 0x9C for zlib's default level 6.
QList<int> deflateLevelFlags(const QString &pdf)
{
    QFile f(pdf);
    f.open(QIODevice::ReadOnly);
    const QByteArray all = f.readAll();
    QList<int> out;
    // The marker is eight bytes long, a newline on either side of "stream", so the data starts at
    // at + 8. Streams whose first byte is not 0x78, the usual first byte of a zlib header, are
    // passed over. A file that cannot be read gives an empty list, which the caller's size check
    // turns into a failure.
    for (qsizetype at = all.indexOf("\nstream\n"); at >= 0; at = all.indexOf("\nstream\n", at + 1)) {
        const qsizetype data = at + 8;
        if (data + 1 < all.size() && uchar(all[data]) == 0x78)
            out << uchar(all[data + 1]);
    }
    return out;
}

// The process number in the name keeps spools of other running programs out of the result, and the
// dash after it keeps process 12 from matching files of process 123.
QStringList spoolsOfThisProcess()
{
    const QString mine = QStringLiteral("spool-%1-").arg(QCoreApplication::applicationPid());
    QStringList out;
    for (const QString &f : QDir(spoolFolder()).entryList(QDir::Files))
        if (f.startsWith(mine))
            out << f;
    return out;
}

} // namespace

class TestParallelJob : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Held by the fixture so that it exists through all tests; the setups link to it by its name
    // "t".
    std::unique_ptr<pe::FakeTable> m_table;

private slots:
    void initTestCase()
    {
        // Qt Test runs initTestCase before all other slots, so the settings folder is already the
        // temporary one when the first job prints.
        SettingsStore::setFolder(m_dir.filePath(QStringLiteral("settings")));
        m_table = std::make_unique<pe::FakeTable>(QStringLiteral("t"),
                                                  QStringList{QStringLiteral("Nr"), QStringLiteral("Name"),
                                                              QStringLiteral("Ort"), QStringLiteral("Anzahl")},
                                                  rows(150));
    }

    // The later setups capture texts by value because the rows keep them after this function has
    // returned; a reference would dangle.
    void sameAsOneCore_data()
    {
        QTest::addColumn<QList<Setup>>("jobs");
        QTest::addColumn<bool>("codes");
        const Setup texts = [](LabelDocument &doc, PrintJobInput &in) {
            pe::linkToFake(doc, QStringLiteral("t"));
            doc.add(pe::text(4, QStringLiteral("Name"), 5, 5));
            doc.add(pe::text(4, QStringLiteral("Ort"), 5, 12));
            doc.add(pe::text(1, QStringLiteral("100"), 40, 5)); // running number
            doc.add(pe::text(0, QStringLiteral("Absender"), 5, 25));
            in.startColumn = 2;
            in.startRow = 3;
        };
        const Setup codes = [texts](LabelDocument &doc, PrintJobInput &in) {
            texts(doc, in);
            doc.add(code(20, 4, QStringLiteral("Nr"), 30, 20, 30, 12));
            doc.add(code(58, 4, QStringLiteral("Name"), 50, 2, 16, 16));
        };
        const Setup picture = [texts](LabelDocument &doc, PrintJobInput &in) {
            texts(doc, in);
            // Red changes with x and green with y, at most 234 and 228, so a shifted, mirrored or
            // cut picture changes the rendered pixels.
            QImage img(40, 20, QImage::Format_RGB32);
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 40; ++x)
                    img.setPixel(x, y, qRgb(x * 6, y * 12, 128));
            PictureObject p;
            p.FileName = QStringLiteral("bild.png");
            p.picture = LabelPicture::fromImage(img);
            p.Left = 45;
            p.Top = 20;
            p.Width = 20;
            p.Height = 10;
            p.Stretch = true;
            doc.add(p);
        };
        const Setup chosen = [texts](LabelDocument &doc, PrintJobInput &in) {
            texts(doc, in);
            // Takes 38 + 1 + 61 = 100 of the 150 records, with gaps that the split into parts has
            // to respect.
            in.records = *RecordSelection::parse(QStringLiteral("3-40;60;90-"));
            in.copiesField = QStringLiteral("Anzahl");
        };
        // Asks in four places: two texts, a code, and a placeholder inside a template. It links no
        // table itself, so the number of labels is set through count.
        const Setup asked = [](LabelDocument &doc, PrintJobInput &in) {
            doc.add(pe::text(3, QStringLiteral("erste Frage"), 5, 5));
            doc.add(pe::text(3, QStringLiteral("zweite Frage"), 5, 15));
            doc.add(code(20, 3, QStringLiteral("Code-Frage"), 5, 22, 40, 8));
            doc.add(code(20, 5, QStringLiteral("L{?Losnummer}-{#}"), 5, 31, 40, 5)); // a template
            in.count = 100;
        };
        QTest::newRow("field texts from a mid-sheet start") << QList<Setup>{texts} << false;
        QTest::newRow("a Code 128 and a QR code") << QList<Setup>{codes} << true;
        QTest::newRow("a picture") << QList<Setup>{picture} << false;
        QTest::newRow("chosen records and a copies field") << QList<Setup>{chosen} << false;
        QTest::newRow("asked texts and an asked code") << QList<Setup>{asked} << true;
        QTest::newRow("three jobs into one kept-open document") << QList<Setup>{texts, asked, codes} << true;
    }
    void sameAsOneCore()
    {
        QFETCH(QList<Setup>, jobs);
        QFETCH(bool, codes);
        const QString one = m_dir.filePath(QStringLiteral("one.pdf")), many = m_dir.filePath(QStringLiteral("many.pdf"));
        const Run a = print(jobs, 1, one);
        const Run b = print(jobs, 3, many);
        QVERIFY(a.delivered && b.delivered);
        // More pages than the three threads of the second run, so that there is work to divide.
        QVERIFY(a.pages >= 4);
        QCOMPARE(b.pages, a.pages);
        // Reads the page count from the finished file instead of trusting the printer's own
        // counter. The run of blanks matches pdfinfo's column layout.
        QCOMPARE(tool(QStringLiteral("pdfinfo"), {many}).contains(QByteArray("Pages:           ") + QByteArray::number(a.pages)),
                 true);
        QCOMPARE(b.messages, a.messages);
        QCOMPARE(b.inputs, a.inputs);
        QCOMPARE(b.positions, a.positions);
        QCOMPARE(b.steps, a.steps);
        const QByteArray w = words(one);
        // Without this, two empty outputs, for instance from a missing pdftotext, would compare as
        // equal.
        QVERIFY(w.contains("<word"));
        QCOMPARE(words(many), w);
        QCOMPARE(pictures(many, m_dir.filePath(QStringLiteral("m")), false),
                 pictures(one, m_dir.filePath(QStringLiteral("o")), false));
        if (codes) {
            const QList<QByteArray> read = pictures(one, m_dir.filePath(QStringLiteral("o")), true);
            // Makes sure the reference itself was decoded; two lists without codes would also be
            // equal.
            QVERIFY(read.join().contains("CODE-128:"));
            QCOMPARE(pictures(many, m_dir.filePath(QStringLiteral("m")), true), read);
        }
        QVERIFY(spoolsOfThisProcess().isEmpty());
    }

    // Qt asks zlib for its default level; the programs compress pages at level 3,
    // on one core and in the parts qpdf joins.
    void pagesDeflatedLightly_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("one core") << 1;
        QTest::newRow("three cores") << 3;
    }

    void pagesDeflatedLightly()
    {
        QFETCH(int, threads);
        const Setup job = [](LabelDocument &doc, PrintJobInput &in) {
            doc.add(pe::text(1, QStringLiteral("1"), 5, 5));
            doc.add(code(20, 1, QStringLiteral("12345"), 30, 20, 30, 12));
            in.count = 200;
        };
        const QString pdf = m_dir.filePath(QStringLiteral("deflated.pdf"));
        const Run r = print({job}, threads, pdf);
        QVERIFY(r.delivered);
        const QList<int> flags = deflateLevelFlags(pdf);
        // An empty list would pass the next comparison, so the number of streams is checked first.
        // That comparison then requires 0x5E of every zlib stream found.
        QVERIFY(flags.size() >= r.pages); // the pages and the fonts
        QCOMPARE(flags, QList<int>(flags.size(), 0x5E));
    }

    // A caller that names its level gets it.
    void explicitLevelKept()
    {
        z_stream z{};
        QCOMPARE(deflateInit(&z, Z_BEST_COMPRESSION), Z_OK);
        // The input is eight bytes with its closing zero, and 64 bytes of output hold the whole
        // result, so a single deflate call with Z_FINISH reaches the end of the stream. The second
        // output byte is the header flag, 0xDA for levels 7 to 9.
        uchar in[] = "Etikett", out[64];
        z.next_in = in;
        z.avail_in = sizeof in;
        z.next_out = out;
        z.avail_out = sizeof out;
        QCOMPARE(deflate(&z, Z_FINISH), Z_STREAM_END);
        deflateEnd(&z);
        QCOMPARE(int(out[1]), 0xDA);
    }

    // Cancelled while the workers draw: no part, no spool, no document.
    void cancelLeavesNothing()
    {
        const QString pdf = m_dir.filePath(QStringLiteral("cancelled.pdf"));
        LabelDocument doc;
        pe::setSheet(doc, 3, 8, 70, 37);
        doc.add(pe::text(1, QStringLiteral("1"), 5, 5));
        RecordingPrompts prompts;
        Observer obs;
        // Cancels only after 700 progress steps, so the job is well under way by then.
        obs.cancelAtStep = 700;
        PrinterDocument printer(PrintTarget{QString(), pdf}, &prompts);
        PrintJobInput in;
        in.count = 2000;
        in.threads = 4;
        const PrintJobResult r = runPrintJob(doc, printer, in, prompts, &obs);
        QVERIFY(r.cancelled);
        // The printer is still alive here and EndDoc was not called, so the cleaning up must
        // already have happened within runPrintJob and cannot be left to the destructor.
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(spoolsOfThisProcess().isEmpty());
    }

    // A picture that does not draw is told once, as on one core, and the job goes on.
    void failingPictureToldAsOnOneCore()
    {
        const Setup broken = [](LabelDocument &doc, PrintJobInput &in) {
            doc.add(pe::text(1, QStringLiteral("1"), 5, 5));
            PictureObject p;
            p.FileName = QStringLiteral("fehlt.png"); // never loaded
            p.Left = 30;
            p.Top = 5;
            p.Width = p.Height = 10;
            doc.add(p);
            in.count = 200;
        };
        const Run a = print({broken}, 1, m_dir.filePath(QStringLiteral("one.pdf")));
        const Run b = print({broken}, 3, m_dir.filePath(QStringLiteral("many.pdf")));
        // The picture sits on each of the 200 labels, yet one message is expected. Fixing the
        // number on the one-core run gives the comparison with the three-core run its meaning.
        QCOMPARE(a.messages.size(), 1);
        QVERIFY(a.messages.first().contains(QLatin1String("fehlt.png")));
        QCOMPARE(b.messages, a.messages);
        QVERIFY(b.delivered);
        QCOMPARE(b.pages, a.pages);
    }
};

// Supplies main with the application object and runs the private slots. The class is declared in a
// .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestParallelJob)
#include "tst_paralleljob.moc"
