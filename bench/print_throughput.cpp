// Print throughput: a linked label (three field texts, one literal, a frame and
// a line) printed to PDF through the print job, against a bare QPainter loop
// drawing the same primitives, as the floor.
//   print_throughput [--engine] [RECORDS...]     (default 10000 100000)
#include "dataaccess.h"
#include "labeldocument.h"
#include "printerdocument.h"
#include "printjob.h"
#include "settings.h"
#include "userprompts.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

class Table : public dao::Database {
public:
    explicit Table(qint64 n) : m_n(n) {}
    QList<dao::TableDef> TableDefs() override { return {dao::TableDef{QStringLiteral("Adressen"), 0, {}}}; }
    std::unique_ptr<dao::Recordset> OpenRecordset(const QString &, QString *) override
    {
        QList<QVariantList> rows;
        rows.reserve(m_n);
        for (qint64 i = 0; i < m_n; ++i)
            rows.append(QVariantList{QStringLiteral("Kunde %1").arg(i), QStringLiteral("Hauptstraße %1").arg(i % 200),
                                     QStringLiteral("%1 Musterstadt").arg(10000 + i % 89999)});
        return std::make_unique<dao::Recordset>(QStringList{"Name", "Strasse", "Ort"}, std::move(rows));
    }

private:
    qint64 m_n;
};

TextObject text(int kind, const QString &caption, float left, float top)
{
    TextObject t;
    t.Kind = kind ? QStringLiteral(" %1").arg(kind) : QStringLiteral("0");
    t.Caption = caption;
    t.Left = t.AnchorX = left;
    t.Top = top;
    t.FontName = QStringLiteral("DejaVu Sans");
    t.FontSize = 10;
    return t;
}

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
};

Figures runEngine(qint64 records, const QString &pdf)
{
    dao::registerBackend(QStringLiteral("BENCH;"), [records](const QString &, QString *) {
        return std::unique_ptr<dao::Database>(new Table(records));
    });
    LabelDocument doc;
    SheetFormat &s = doc.sheet;
    s.LabelsX = 3; s.LabelsY = 8; s.LabelWidth = 70; s.LabelHeight = 37; s.BTop = 0; s.BLeft = 0;
    doc.link = DatabaseLink{QStringLiteral("BENCH;"), QStringLiteral("bench"), QStringLiteral("Adressen")};
    doc.CheckDbLink();
    doc.lbl_Text[1] = text(4, "Name", 5, 5);
    doc.lbl_Text[2] = text(4, "Strasse", 5, 11);
    doc.lbl_Text[3] = text(4, "Ort", 5, 17);
    doc.lbl_Text[4] = text(0, "Absender: Vellora GmbH", 5, 27);
    FrameObject f;
    f.Left = 2; f.Top = 2; f.Width = 66; f.Height = 33;
    doc.lbl_Rahm[1] = f;
    LineObject l;
    l.X1 = 5; l.Y1 = 25; l.X2 = 65; l.Y2 = 25;
    doc.lbl_Line[1] = l;

    RecordingPrompts prompts;
    QElapsedTimer t;
    t.start();
    PrinterDocument printer(PrintTarget{QString(), pdf}, &prompts);
    printer.setPdfOffsets(0, 0);
    PrintJobInput in;
    in.borderLeft = in.borderTop = 0;
    in.keepOpen = true;
    runPrintJob(doc, printer, in, prompts);
    Figures out;
    out.pages = printer.pageCount();
    printer.EndDoc();
    out.seconds = t.nsecsElapsed() / 1e9;
    out.bytes = QFileInfo(pdf).size();
    out.peak = peakMiB();
    for (const auto &m : prompts.messages)
        std::fprintf(stderr, "  message: %s\n", qUtf8Printable(m.text));
    return out;
}

Figures runFloor(qint64 labels, const QString &pdf)
{
    QElapsedTimer t;
    t.start();
    QPdfWriter w(pdf);
    w.setResolution(1200);
    w.setPageSize(QPageSize(QPageSize::A4));
    w.setPageMargins(QMarginsF());
    QPainter p(&w);
    const double px = 1200 / 25.4;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10);
    p.setFont(font);
    const double ascent = QFontMetricsF(font, &w).ascent();
    int pages = 1;
    for (qint64 i = 0; i < labels; ++i) {
        const int slot = int(i % 24);
        if (i > 0 && slot == 0) {
            w.newPage();
            ++pages;
        }
        const double X = (slot % 3) * 70 * px, Y = (slot / 3) * 37 * px;
        p.setPen(QPen(Qt::black, 12));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(X + 2 * px, Y + 2 * px, 66 * px, 33 * px));
        p.setPen(Qt::black);
        p.drawText(QPointF(X + 5 * px, Y + 5 * px + ascent), QStringLiteral("Kunde %1").arg(i));
        p.drawText(QPointF(X + 5 * px, Y + 11 * px + ascent), QStringLiteral("Hauptstraße %1").arg(i % 200));
        p.drawText(QPointF(X + 5 * px, Y + 17 * px + ascent), QStringLiteral("%1 Musterstadt").arg(10000 + i % 89999));
        p.drawText(QPointF(X + 5 * px, Y + 27 * px + ascent), QStringLiteral("Absender: Vellora GmbH"));
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(QPointF(X + 5 * px, Y + 25 * px), QPointF(X + 65 * px, Y + 25 * px));
    }
    p.end();
    Figures out;
    out.seconds = t.nsecsElapsed() / 1e9;
    out.pages = pages;
    out.bytes = QFileInfo(pdf).size();
    out.peak = peakMiB();
    return out;
}

// Each measurement in a child of its own, so the peak memory is that run's alone.
template <typename F> Figures inChild(F f)
{
    int fds[2];
    if (pipe(fds) != 0)
        return f();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const Figures r = f();
        const ssize_t n = write(fds[1], &r, sizeof r);
        _exit(n == ssize_t(sizeof r) ? 0 : 1);
    }
    close(fds[1]);
    Figures r;
    if (read(fds[0], &r, sizeof r) != ssize_t(sizeof r))
        r.seconds = -1;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    SettingsStore::setFolder(dir.filePath("settings"));

    QList<qint64> sizes;
    bool engineOnly = false; // --engine: for profiling the engine alone
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--engine")
            engineOnly = true;
        else
            sizes << QByteArray(argv[i]).toLongLong();
    }
    if (sizes.isEmpty())
        sizes = {10000, 100000};

    std::printf("%10s %12s %8s %10s %10s %12s %10s\n", "records", "labels/s", "pages", "PDF KiB", "peak MiB",
                "floor lbl/s", "vs floor");
    bool ok = true;
    for (qint64 n : sizes) {
        const Figures e = inChild([&] { return runEngine(n, dir.filePath("engine.pdf")); });
        const Figures f = engineOnly ? Figures{1, 0, 0, 0} : inChild([&] { return runFloor(n, dir.filePath("floor.pdf")); });
        const double rate = n / e.seconds, floorRate = n / f.seconds, ratio = e.seconds / f.seconds;
        std::printf("%10lld %12.0f %8d %10.0f %10.1f %12.0f %9.2fx\n", n, rate, e.pages, e.bytes / 1024.0, e.peak,
                    floorRate, ratio);
        ok = ok && rate >= 5000 && e.peak < 150 && ratio <= 1.5;
    }
    std::printf("targets (>= 5000 labels/s, < 150 MiB, <= 1.5x floor): %s\n", ok ? "met" : "NOT met");
    return 0;
}
