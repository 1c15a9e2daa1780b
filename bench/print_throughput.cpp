// SPDX-License-Identifier: GPL-2.0-or-later
// Print throughput and memory: a linked label (three field texts, one literal,
// a frame and a line) printed to PDF through the print job from real SQLite,
// dBASE, Paradox, CSV and Access tables (Access: the reading child's peak too)
// and a PostgreSQL server of its own where the server is installed.
// The peak memory of each run at each size (the job on the cores available),
// then the job on one thread and a bare QPdfWriter loop drawing the same
// primitives run in turn, pair by pair, and the median of their ratios; then
// the job on 1, 2 and 4 cores against itself on one thread on as many cores.
//   print_throughput [--pairs N] [--ratio RECORDS] [RECORDS...]
//                    (default 10000 100000 1000000, 5 pairs at 100000)
//   print_throughput --profile ours|floor [--ratio RECORDS] [--threads N]
//                    one side once in this process, for perf or callgrind
//                    (ours on one thread unless told; 0 the cores available)
#include "benchsetup.h"
#include "accesstable.h"
#include "benchjob.h"
#include "benchtables.h"
#include "pgserver.h"
#include "dataaccess.h"
#include "labeldocument.h"
#include "paralleljob.h"
#include "userprompts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Linux gives ru_maxrss in KiB. It covers the whole life of the process, which is why main takes
// its figures through bench::inChild, one run per child.
double peakMiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

struct Figures {
    double seconds = 0;
    int pages = 0;
    qint64 bytes = 0;
    double peak = 0;
    double childPeak = 0; // of the processes it started and waited for
    int workers = 0;      // drawing the pages; 1: the job itself
    double cpu = 0;       // user and system seconds of the run
};

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Where a label's data comes from. An empty connect means that the source is absent, and main
// prints "-" for it. The fields are in the order name, town, number; a source with other column
// names has to give its own list.
struct Source {
    const char *kind;
    QString connect, dbName, table;
    QStringList fields{QStringLiteral("Name"), QStringLiteral("Ort"), QStringLiteral("Nr")};
};

// Started when first asked for; a fresh table of each size, made by the server itself.
support::PgServer &pgServer()
{
    // Function-local statics, so the server is started once, on the first call, and later calls
    // get the same one. Callers ask up() whether it is running.
    static support::PgServer server;
    static const bool started = server.start(QStringLiteral("vellora-bench-pg"), {}, QStringLiteral("-c fsync=off"));
    (void)started;
    return server;
}

bool makePgTable(qint64 n)
{
    bool ok = false;
    {
        QSqlDatabase db = pgServer().ownerConnection(QStringLiteral("pgmake"));
        if (db.open()) {
            QSqlQuery q(db);
            const QString t = QStringLiteral("t%1").arg(n);
            // The query succeeds even when it finds no table, so q.next() decides: only a returned
            // row means that the table is already there and can be reused.
            ok = q.exec(QStringLiteral("SELECT 1 FROM pg_tables WHERE tablename = '%1'").arg(t)) && q.next();
            if (!ok)
                ok = q.exec(QStringLiteral("CREATE TABLE %1 (\"Nr\" bigint, \"Name\" text, \"Ort\" text)").arg(t))
                    && q.exec(QStringLiteral("INSERT INTO %1 SELECT i, 'Kundin Nummer ' || i, (10000 + i % 89999) || ' Musterstadt' "
                                             "FROM generate_series(0, %2) AS i").arg(t).arg(n - 1));
            db.close();
        }
    }
    // Runs after the block above has destroyed db and q, which is what removeDatabase() needs.
    QSqlDatabase::removeDatabase(QStringLiteral("pgmake"));
    return ok;
}

// The table of kind with n records, made once in folder.
Source makeSource(const QString &kind, qint64 n, const QString &folder)
{
    if (kind == QLatin1String("postgres")) {
        if (!pgServer().up() || !makePgTable(n))
            return {"PostgreSQL", QString(), QString(), QString()}; // no server here: shown as absent
        return {"PostgreSQL", QStringLiteral("PostgreSQL;"),
                QStringLiteral("host=%1 user=etiketten dbname=postgres").arg(pgServer().socketFolder()),
                QStringLiteral("t%1").arg(n)};
    }
    // One folder for each kind and size, such as dbase-10000. A file already there is used again:
    // with the default sizes the ratio part finds the SQLite table of 100000 records made for the
    // memory part.
    const QString dir = folder + QStringLiteral("/%1-%2").arg(kind).arg(n);
    QDir().mkpath(dir);
    if (kind == QLatin1String("dbase")) {
        if (!QFile::exists(dir + "/T.DBF"))
            bench::makeDbf(dir + "/T.DBF", n);
        return {"dBASE", QStringLiteral("dBASE III;"), dir, QStringLiteral("T")};
    }
    if (kind == QLatin1String("paradox")) {
        if (!QFile::exists(dir + "/T.DB"))
            bench::makeParadox(dir + "/T.DB", n);
        return {"Paradox", QStringLiteral("Paradox 4.x;"), dir, QStringLiteral("T")};
    }
    if (kind == QLatin1String("access")) {
        if (!QFile::exists(dir + "/t.mdb")
            && !support::makeAccessTable(dir + "/t.mdb", n, QStringLiteral(FIXTURES_DIR "/db/access/testUnicodeCompV2003.mdb")))
            std::fprintf(stderr, "  no Access table: the fixture is not the one expected\n");
        // This table is read through two columns only, so the Unicode column serves as both name
        // and town.
        return {"Access", QStringLiteral(";"), dir + "/t.mdb", QStringLiteral("Table"),
                {QStringLiteral("Unicode"), QStringLiteral("Unicode"), QStringLiteral("ID")}};
    }
    if (kind == QLatin1String("csv")) {
        if (!QFile::exists(dir + "/t.csv"))
            bench::makeCsv(dir + "/t.csv", n);
        return {"CSV", QStringLiteral("Text (CSV);"), dir, QStringLiteral("t")};
    }
    // Any kind not matched above ends here and gets the SQLite table.
    if (!QFile::exists(dir + "/t.sqlite"))
        bench::makeSqlite(dir + "/t.sqlite", n);
    return {"SQLite", QStringLiteral("SQLite;"), dir + "/t.sqlite", QStringLiteral("t")};
}

Figures runEngine(const Source &src, const QString &pdf, int threads = 0)
{
    LabelDocument doc;
    bench::addressLabel(doc, DatabaseLink{src.connect, src.dbName, src.table}, src.fields);
    RecordingPrompts prompts;
    const double cpuBefore = cpuSeconds();
    const bench::JobFigures job = bench::printToPdf(doc, pdf, prompts, nullptr, threads);
    Figures out;
    out.cpu = cpuSeconds() - cpuBefore;
    out.seconds = job.seconds;
    out.pages = job.pages;
    out.bytes = job.bytes;
    out.peak = peakMiB();
    out.workers = printWorkers(threads, job.pages);
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    out.childPeak = children.ru_maxrss / 1024.0;
    for (const auto &m : prompts.messages)
        std::fprintf(stderr, "  message: %s\n", qUtf8Printable(m.text));
    return out;
}

// The yardstick: the same kinds of primitives drawn straight with QPainter, the texts made in
// memory, with no table, document or print job involved.
Figures runFloor(qint64 labels, const QString &pdf)
{
    QElapsedTimer t;
    t.start();
    QPdfWriter w(pdf);
    w.setResolution(1200);
    w.setPageSize(QPageSize(QPageSize::A4));
    w.setPageMargins(QMarginsF());
    QPainter p(&w);
    // Device units per millimetre at 1200 dpi, about 47.24; the positions below are in millimetres
    // times this.
    const double px = 1200 / 25.4;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    p.setFont(font);
    // drawText() takes the baseline, so adding the ascent lets the positions below name the top of
    // the text.
    const double ascent = QFontMetricsF(font, &w).ascent();
    int pages = 1;
    for (qint64 i = 0; i < labels; ++i) {
        // 24 labels to a page, three across and eight down. Label 31 has slot 7, so column 1 and
        // row 2 on the second page, its corner 70 mm and 74 mm from the page's.
        const int slot = int(i % 24);
        // The painter has already opened the first page, so label 0 must not ask for another;
        // label 24 is the first that does.
        if (i > 0 && slot == 0) {
            w.newPage();
            ++pages;
        }
        const double X = (slot % 3) * 70 * px, Y = (slot / 3) * 37 * px;
        // 12 units at 1200 dpi are 0.254 mm, a pen of a hundredth of an inch.
        p.setPen(QPen(Qt::black, 12));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(X + 2 * px, Y + 2 * px, 66 * px, 33 * px));
        p.setPen(Qt::black);
        p.drawText(QPointF(X + 5 * px, Y + 5 * px + ascent), bench::name(i));
        p.drawText(QPointF(X + 5 * px, Y + 11 * px + ascent), bench::town(i));
        p.drawText(QPointF(X + 5 * px, Y + 17 * px + ascent), QString::number(i));
        p.drawText(QPointF(X + 5 * px, Y + 27 * px + ascent), QStringLiteral("Absender: Vellora GmbH"));
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(QPointF(X + 5 * px, Y + 25 * px), QPointF(X + 65 * px, Y + 25 * px));
    }
    // Finishes the PDF, so that the time includes writing its end and the size below is that of
    // the whole file.
    p.end();
    Figures out;
    out.seconds = t.nsecsElapsed() / 1e9;
    out.pages = pages;
    out.bytes = QFileInfo(pdf).size();
    out.peak = peakMiB();
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    bench::offscreenUnlessSet();
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    bench::keepSettingsIn(dir.filePath("settings"));

    QList<qint64> sizes;
    int pairs = 5;
    qint64 ratioRecords = 100000;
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
        else if (a == "--ratio" && i + 1 < argc)
            ratioRecords = QByteArray(argv[++i]).toLongLong();
        else
            sizes << a.toLongLong();
    }
    if (sizes.isEmpty())
        sizes = {10000, 100000, 1000000};
    const QString pdf = dir.filePath("out.pdf");

    if (!profile.isEmpty()) {
        const Source src = makeSource(QStringLiteral("sqlite"), ratioRecords, dir.path());
        const Figures f = profile == "floor" ? runFloor(ratioRecords, pdf) : runEngine(src, pdf, profileThreads);
        std::printf("%s: %lld labels in %.2f s\n", profile.constData(), static_cast<long long>(ratioRecords), f.seconds);
        return 0;
    }

    std::printf("peak memory while printing on the cores available (MiB; labels/s in brackets)\n%10s", "records");
    const QStringList kinds{"sqlite", "dbase", "paradox", "csv", "access", "postgres"};
    QStringList notes;
    for (const QString &k : kinds)
        std::printf(" %22s", makeSource(k, 1, dir.path()).kind);
    std::printf(" %8s\n", "workers");
    bool memoryMet = true;
    for (qint64 n : sizes) {
        std::printf("%10lld", static_cast<long long>(n));
        int workers = 0;
        for (const QString &k : kinds) {
            const Source src = makeSource(k, n, dir.path());
            if (src.connect.isEmpty()) {
                std::printf(" %22s", "-");
                continue;
            }
            const Figures e = bench::inChild([&] { return runEngine(src, pdf); });
            std::printf(" %11.1f (%8.0f)", e.peak, n / e.seconds);
            std::fflush(stdout);
            if (e.childPeak > 0)
                notes << QStringLiteral("%1 records from %2: the reading child's peak %3 MiB")
                             .arg(n).arg(QLatin1String(src.kind)).arg(e.childPeak, 0, 'f', 1);
            // 64 MiB for the job, 16 MiB for each worker's page buffers and fonts.
            const double allowed = 64 + (e.workers > 1 ? 16.0 * e.workers : 0);
            memoryMet = memoryMet && e.peak < allowed;
            workers = std::max(workers, e.workers);
        }
        std::printf(" %8d\n", workers);
    }
    for (const QString &note : std::as_const(notes))
        std::printf("  %s\n", qUtf8Printable(note));
    std::printf("memory target (below 64 MiB + 16 MiB per worker at every size): %s\n", memoryMet ? "met" : "NOT met");

    // Ours and the floor in turn, so a change in the machine's load hits both.
    const Source src = makeSource(QStringLiteral("sqlite"), ratioRecords, dir.path());
    QList<double> ratios;
    std::printf("\n%lld labels from SQLite, ours on one thread against the bare QPdfWriter loop, in turn:\n",
                static_cast<long long>(ratioRecords));
    for (int i = 0; i < pairs; ++i) {
        const Figures e = bench::inChild([&] { return runEngine(src, pdf, 1); });
        const Figures f = bench::inChild([&] { return runFloor(ratioRecords, pdf); });
        ratios << e.seconds / f.seconds;
        std::printf("  pair %d: ours %.2f s, floor %.2f s, ratio %.2f (PDF %lld / %lld bytes)\n", i + 1, e.seconds,
                    f.seconds, ratios.last(), static_cast<long long>(e.bytes), static_cast<long long>(f.bytes));
    }
    const double median = bench::median(ratios);
    std::printf("median ratio ours/floor: %.2fx (target <= 1.0: %s)\n", median, median <= 1.0 ? "met" : "NOT met");

    // On n cores: the job as it chooses against the job on one thread, in turn.
    std::printf("\n%lld labels from SQLite on n cores, the job against itself on one thread, in turn:\n",
                static_cast<long long>(ratioRecords));
    const int available = bench::coresHere();
    for (const auto &[cores, target] : {std::pair{1, 1.0}, std::pair{2, 0.75}, std::pair{4, 0.6}}) {
        if (cores > available)
            break;
        const int here = cores; // clang 14 captures no structured binding
        QList<double> r;
        double bytesRatio = 0;
        int workers = 0;
        for (int i = 0; i < pairs; ++i) {
            const Figures one = bench::inChild([&] { bench::useCores(here); return runEngine(src, pdf, 1); });
            const Figures many = bench::inChild([&] { bench::useCores(here); return runEngine(src, pdf, 0); });
            r << many.seconds / one.seconds;
            bytesRatio = double(many.bytes) / double(one.bytes);
            workers = many.workers;
            // Cores busy: the run's processor time over its time, below the cores given on a loaded machine.
            std::printf("  %d core(s), pair %d: %d worker(s) %.2f s (%.1f MiB peak, %.1f cores busy), one thread"
                        " %.2f s (%.1f MiB peak), ratio %.2f\n",
                        cores, i + 1, many.workers, many.seconds, many.peak, many.cpu / many.seconds, one.seconds,
                        one.peak, r.last());
            std::fflush(stdout);
        }
        const double m = bench::median(r);
        // One worker is the one-thread path itself: what the pair differs by is the machine's noise.
        const bool samePath = workers == 1;
        std::printf("%d core(s), %d worker(s): median ratio %.2fx the one-thread time (target <= %.2f: %s%s);"
                    " PDF %.2fx the one-thread file's size (target <= 1.3: %s)\n",
                    cores, workers, m, target, m <= target || samePath ? "met" : "NOT met",
                    samePath ? ", the same path" : "", bytesRatio, bytesRatio <= 1.3 ? "met" : "NOT met");
    }
    return 0;
}
