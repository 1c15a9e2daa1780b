// What codes cost in a print job: the address label (three field texts, one
// literal, a frame and a line) printed to PDF from SQLite, once as it is and
// once with a Code 128 of the number field and a QR code of the name. Both run
// in turn, pair by pair, each in a child of its own; the median of the ratios.
//   print_codes [--pairs N] [RECORDS]   (default 10000 records, 5 pairs)
#include "benchsetup.h"
#include "benchjob.h"
#include "benchtables.h"
#include "userprompts.h"

#include <QDir>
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

Figures run(const QString &sqlite, bool withCodes, const QString &pdf)
{
    LabelDocument doc;
    bench::addressLabel(doc, DatabaseLink{QStringLiteral("SQLite;"), sqlite, QStringLiteral("t")},
                        {QStringLiteral("Name"), QStringLiteral("Ort"), QStringLiteral("Nr")});
    if (withCodes) {
        doc.lbl_Code[1] = code(20, QStringLiteral("Nr"), 30, 10, 22, 12);
        doc.lbl_Code[2] = code(58, QStringLiteral("Name"), 54, 4, 14, 14);
    }
    RecordingPrompts prompts;
    const bench::JobFigures job = bench::printToPdf(doc, pdf, prompts);
    Figures out;
    out.seconds = job.seconds;
    out.pages = job.pages;
    out.bytes = job.bytes;
    out.messages = int(prompts.messages.size());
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
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--pairs" && i + 1 < argc)
            pairs = std::max(1, atoi(argv[++i]));
        else
            records = std::max<qint64>(1, a.toLongLong());
    }
    const QString sqlite = dir.filePath("t.sqlite");
    bench::makeSqlite(sqlite, records);
    const QString pdf = dir.filePath("out.pdf");

    std::printf("%lld address labels from SQLite to PDF, with a Code 128 and a QR code against without:\n",
                static_cast<long long>(records));
    QList<double> ratios;
    for (int i = 0; i < pairs; ++i) {
        const Figures with = bench::inChild([&] { return run(sqlite, true, pdf); });
        const Figures without = bench::inChild([&] { return run(sqlite, false, pdf); });
        ratios << with.seconds / without.seconds;
        std::printf("  pair %d: codes %.2f s (%d pages, %.1f MiB), plain %.2f s (%.1f MiB), ratio %.2f%s\n", i + 1,
                    with.seconds, with.pages, with.bytes / 1048576.0, without.seconds, without.bytes / 1048576.0,
                    ratios.last(), with.messages ? ", with messages" : "");
        std::fflush(stdout);
    }
    const double median = bench::median(ratios);
    std::printf("median ratio codes/plain: %.2fx (target <= 2.0: %s)\n", median, median <= 2.0 ? "met" : "NOT met");
    return 0;
}
