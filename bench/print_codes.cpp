// What codes cost in a print job: the address label (three field texts, one
// literal, a frame and a line) printed to PDF from SQLite, once as it is and
// once with a Code 128 of the number field and a QR code of the name. Both run
// in turn, pair by pair, each in a child of its own; the median of the ratios.
//   print_codes [--pairs N] [RECORDS]   (default 10000 records, 5 pairs)
#include "benchtables.h"
#include "labeldocument.h"
#include "printerdocument.h"
#include "printjob.h"
#include "settings.h"
#include "userprompts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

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
    SheetFormat &s = doc.sheet;
    s.LabelsX = 3; s.LabelsY = 8; s.LabelWidth = 70; s.LabelHeight = 37; s.BTop = 0; s.BLeft = 0;
    doc.link = DatabaseLink{QStringLiteral("SQLite;"), sqlite, QStringLiteral("t")};
    doc.CheckDbLink();
    doc.lbl_Text[1] = text(4, "Name", 5, 5);
    doc.lbl_Text[2] = text(4, "Ort", 5, 11);
    doc.lbl_Text[3] = text(4, "Nr", 5, 17);
    doc.lbl_Text[4] = text(0, "Absender: Vellora GmbH", 5, 27);
    FrameObject f;
    f.Left = 2; f.Top = 2; f.Width = 66; f.Height = 33;
    doc.lbl_Rahm[1] = f;
    LineObject l;
    l.X1 = 5; l.Y1 = 25; l.X2 = 65; l.Y2 = 25;
    doc.lbl_Line[1] = l;
    if (withCodes) {
        doc.lbl_Code[1] = code(20, QStringLiteral("Nr"), 30, 10, 22, 12);
        doc.lbl_Code[2] = code(58, QStringLiteral("Name"), 54, 4, 14, 14);
    }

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
    out.messages = int(prompts.messages.size());
    return out;
}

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
        const Figures with = inChild([&] { return run(sqlite, true, pdf); });
        const Figures without = inChild([&] { return run(sqlite, false, pdf); });
        ratios << with.seconds / without.seconds;
        std::printf("  pair %d: codes %.2f s (%d pages, %.1f MiB), plain %.2f s (%.1f MiB), ratio %.2f%s\n", i + 1,
                    with.seconds, with.pages, with.bytes / 1048576.0, without.seconds, without.bytes / 1048576.0,
                    ratios.last(), with.messages ? ", with messages" : "");
        std::fflush(stdout);
    }
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios.size() % 2 ? ratios.at(ratios.size() / 2)
                                            : (ratios.at(ratios.size() / 2 - 1) + ratios.at(ratios.size() / 2)) / 2;
    std::printf("median ratio codes/plain: %.2fx (target <= 2.0: %s)\n", median, median <= 2.0 ? "met" : "NOT met");
    return 0;
}
