// SPDX-License-Identifier: GPL-2.0-or-later
// What codes cost in a print job: the address label (three field texts, one
// literal, a frame and a line) printed to PDF from SQLite, once as it is and
// once with a Code 128 of the number field and a QR code of the name, both on
// 1, 2 and 4 cores (the job drawing its pages on as many as it takes). Both run
// in turn, pair by pair, each in a child of its own; the median of the ratios.
// Two more figures split the codes' cost on one core: the job with every value
// encoded before it starts (drawing the codes alone), and encoding the values alone.
//   print_codes [--pairs N] [RECORDS]   (default 10000 records, 5 pairs)
//   print_codes --profile codes|drawn|plain|encode [--threads N] [RECORDS]
//                    one job once in this process, for perf or callgrind
#include "benchsetup.h"
#include "benchjob.h"
#include "benchtables.h"
#include "userprompts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

BarcodeObject code(int symbology, const QString &field, float left, float top, float w, float h)
{
    BarcodeObject c;
    c.Kind = QStringLiteral(" 4");
    c.Caption = field;
    c.Symbology = std::int16_t(symbology);
    c.Left = left;
    c.Top = top;
    c.Width = w;
    c.Height = h;
    return c;
}

struct Figures {
    double seconds = 0;
    int pages = 0;
    qint64 bytes = 0;
    int messages = 0;
};

enum class Codes { None, Encoded, PreEncoded };

void addCodes(LabelDocument &doc)
{
    doc.add(code(20, QStringLiteral("Nr"), 30, 10, 22, 12));
    doc.add(code(58, QStringLiteral("Name"), 54, 4, 14, 14));
}

// One job on threads as the job takes them (0 the cores available); pre-encoded,
// every value is encoded by an untimed job first and the timed one draws alone.
Figures run(const QString &sqlite, qint64 records, Codes codes, const QString &pdf, int threads)
{
    LabelDocument doc;
    bench::addressLabel(doc, DatabaseLink{QStringLiteral("SQLite;"), sqlite, QStringLiteral("t")},
                        {QStringLiteral("Name"), QStringLiteral("Ort"), QStringLiteral("Nr")});
    if (codes != Codes::None)
        addCodes(doc);
    RecordingPrompts prompts;
    // An encoder large enough for every value; it serves one thread, so the job draws every page itself.
    BarcodeEncoder warm(2 * records + 16);
    if (codes == Codes::PreEncoded)
        bench::printToPdf(doc, pdf, prompts, &warm, 1);
    const bench::JobFigures job = codes == Codes::PreEncoded ? bench::printToPdf(doc, pdf, prompts, &warm, 1)
                                                             : bench::printToPdf(doc, pdf, prompts, nullptr, threads);
    Figures out;
    out.seconds = job.seconds;
    out.pages = job.pages;
    out.bytes = job.bytes;
    out.messages = int(prompts.messages.size());
    return out;
}

// The same, its process held to that many cores.
Figures runOn(int cores, const QString &sqlite, qint64 records, Codes codes, const QString &pdf)
{
    bench::useCores(cores);
    return run(sqlite, records, codes, pdf, 0);
}

// The job's two codes of every record encoded, without a job around them.
Figures encodeOnly(qint64 records)
{
    LabelDocument doc;
    addCodes(doc);
    BarcodeEncoder encoder;
    QElapsedTimer t;
    t.start();
    for (qint64 i = 0; i < records; ++i) {
        encoder.encode(doc.lbl_Code[1], QString::number(i));
        encoder.encode(doc.lbl_Code[2], bench::name(i));
    }
    Figures out;
    out.seconds = t.nsecsElapsed() / 1e9;
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    bench::offscreenUnlessSet();
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    bench::keepSettingsIn(dir.filePath("settings"));

    int pairs = 5;
    qint64 records = 10000;
    QByteArray profile;
    int profileThreads = 1;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--pairs" && i + 1 < argc)
            pairs = std::max(1, atoi(argv[++i]));
        else if (a == "--profile" && i + 1 < argc)
            profile = argv[++i];
        else if (a == "--threads" && i + 1 < argc)
            profileThreads = std::max(0, atoi(argv[++i]));
        else
            records = std::max<qint64>(1, a.toLongLong());
    }
    const QString sqlite = dir.filePath("t.sqlite");
    bench::makeSqlite(sqlite, records);
    const QString pdf = dir.filePath("out.pdf");
    if (profile == "encode") {
        const Figures enc = encodeOnly(records);
        std::printf("encode: the codes of %lld records in %.3f s\n", static_cast<long long>(records), enc.seconds);
        return 0;
    }
    if (!profile.isEmpty()) {
        const Codes codes = profile == "plain" ? Codes::None : profile == "drawn" ? Codes::PreEncoded : Codes::Encoded;
        const Figures job = run(sqlite, records, codes, pdf, profileThreads);
        std::printf("%s: %lld labels in %.2f s, %.2f MiB\n", profile.constData(), static_cast<long long>(records),
                    job.seconds, job.bytes / 1048576.0);
        return 0;
    }

    std::printf("%lld address labels from SQLite to PDF, with a Code 128 and a QR code against without:\n",
                static_cast<long long>(records));
    const int available = bench::coresHere();
    for (const auto &[cores, target] : {std::pair{1, 3.5}, std::pair{2, 2.0}, std::pair{4, 2.0}}) {
        if (cores > available)
            break;
        const int threads = cores; // clang 14 captures no structured binding
        QList<double> ratios, drawing, encoding;
        for (int i = 0; i < pairs; ++i) {
            const Figures with = bench::inChild([&] { return runOn(threads, sqlite, records, Codes::Encoded, pdf); });
            const Figures without = bench::inChild([&] { return runOn(threads, sqlite, records, Codes::None, pdf); });
            ratios << with.seconds / without.seconds;
            std::printf("  %d core(s), pair %d: codes %.2f s (%d pages, %.1f MiB), plain %.2f s (%.1f MiB),"
                        " ratio %.2f%s",
                        cores, i + 1, with.seconds, with.pages, with.bytes / 1048576.0, without.seconds,
                        without.bytes / 1048576.0, ratios.last(), with.messages ? ", with messages" : "");
            if (cores == 1) {
                const Figures pre = bench::inChild([&] { return runOn(1, sqlite, records, Codes::PreEncoded, pdf); });
                const Figures enc = bench::inChild([&] { bench::useCores(1); return encodeOnly(records); });
                drawing << pre.seconds / without.seconds;
                encoding << enc.seconds / without.seconds;
                std::printf("; pre-encoded %.2f s, encoding alone %.2f s", pre.seconds, enc.seconds);
            }
            std::printf("\n");
            std::fflush(stdout);
        }
        const double median = bench::median(ratios);
        std::printf("%d core(s): median ratio codes/plain %.2fx (target <= %.1f: %s)\n", cores, median, target,
                    median <= target ? "met" : "NOT met");
        if (cores == 1)
            std::printf("  of which: the job with every code encoded beforehand %.2fx the plain job;"
                        " encoding the codes alone %.2fx\n",
                        bench::median(drawing), bench::median(encoding));
    }
    return 0;
}
