// SPDX-License-Identifier: GPL-2.0-or-later
// Whether every element kind costs the same per element: a label of N frames
// against one of N lines (and N texts), each written, read back, drawn once and
// dumped by lbltool. Prints the seconds of each step and the frames/lines ratio.
//   element_kinds [N]   (default 300000)
#include "benchsetup.h"
#include "labeldocument.h"
#include "labelfile.h"
#include "labelwalk.h"
#include "paintersurface.h"
#include "userprompts.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/resource.h>

namespace {

// Times the same steps for labels filled with a single element kind. main runs measure for lines,
// frames and texts in turn; each run fills a document, writes it to the temporary folder, reads it
// into a fresh one, draws that into an image and, if lbltool is found, has a child process dump
// the file. Writing is not timed. All kinds use the same count and positions, so the ratios
// compare the cost per element.
enum class Kind { Lines, Frames, Texts };

struct Figures {
    // In seconds; dump stays 0 when lbltool is not found.
    double read = 0, draw = 0, dump = 0;
    qint64 dumpBytes = 0;
    qint64 dumpPeakKb = 0; // the largest dump so far: the kinds run in turn
};

// Positions repeat after 90 x 45 = 4050 elements; number 100 lands at x 10, y 1. With x at most 89
// and y at most 44, lines and frames end by 94 and 47, inside the 100 x 50 mm label.
void fill(LabelDocument &doc, Kind kind, int n)
{
    doc.sheet.LabelWidth = 100;
    doc.sheet.LabelHeight = 50;
    for (int i = 1; i <= n; ++i) {
        const float x = float(i % 90), y = float((i / 90) % 45);
        if (kind == Kind::Lines) {
            LineObject l;
            l.X1 = x;
            l.Y1 = y;
            l.X2 = x + 5;
            l.Y2 = y;
            doc.add(l);
        } else if (kind == Kind::Frames) {
            FrameObject f;
            f.Left = x;
            f.Top = y;
            f.Width = 5;
            f.Height = 3;
            doc.add(f);
        } else {
            TextObject t;
            t.Left = x;
            t.Top = y;
            t.Caption = QStringLiteral("T");
            doc.add(t);
        }
    }
}

Figures measure(Kind kind, int n, const QString &folder)
{
    Figures f;
    const QString path = folder + (kind == Kind::Lines ? "/lines.LBL" : kind == Kind::Frames ? "/frames.LBL" : "/texts.LBL");
    {
        // The block frees the written document, so it takes up no memory while the file is read
        // back.
        LabelDocument doc;
        fill(doc, kind, n);
        QString error;
        if (!writeLabelFile(doc, path, &error))
            std::fprintf(stderr, "%s\n", qUtf8Printable(error));
    }
    LabelDocument doc;
    RecordingPrompts prompts;
    LabelReadContext ctx;
    ctx.prompts = &prompts;
    QElapsedTimer t;
    t.start();
    readLabelFile(path, doc, ctx);
    f.read = t.nsecsElapsed() / 1e9;

    // At 100 dpi the 100 x 50 mm label needs about 394 x 197 pixels, so the image holds all of it.
    QImage img(400, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    PainterSurface surface(&p, 100, 100, QSizeF(100, 50));
    // Restarted once image and surface are ready, so only the drawing counts.
    t.restart();
    drawLabelAsShown(doc, surface);
    f.draw = t.nsecsElapsed() / 1e9;
    p.end();

    const QString tool = QStringLiteral(BIN_DIR "/cli/lbltool");
    if (QFile::exists(tool)) {
        QProcess dump;
        dump.setStandardOutputFile(folder + "/dump.json");
        t.restart();
        dump.start(tool, {QStringLiteral("dump"), path});
        // The time includes starting the process. Without the -1 the wait would give up after 30
        // seconds, and a large dump would be cut short in the figures.
        dump.waitForFinished(-1);
        f.dump = t.nsecsElapsed() / 1e9;
        f.dumpBytes = QFile(folder + "/dump.json").size();
        struct rusage use {};
        // Counts only children already waited for, so it must follow waitForFinished. It gives the
        // largest of them, so a smaller later dump leaves the value as it was.
        if (::getrusage(RUSAGE_CHILDREN, &use) == 0)
            f.dumpPeakKb = use.ru_maxrss;
    }
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform when the application is constructed, so this has to come first.
    bench::offscreenUnlessSet();
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    bench::keepSettingsIn(dir.filePath("settings"));
    // An argument that is no number gives 0 and is raised to one element.
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300000;

    const Figures lines = measure(Kind::Lines, n, dir.path());
    const Figures frames = measure(Kind::Frames, n, dir.path());
    const Figures texts = measure(Kind::Texts, n, dir.path());
    const auto row = [](const char *name, const Figures &f) {
        std::printf("%-7s read %7.2f s  draw %7.2f s  dump %7.2f s (%lld bytes, peak memory so far %lld MB)\n", name,
                    f.read, f.draw, f.dump, static_cast<long long>(f.dumpBytes),
                    static_cast<long long>(f.dumpPeakKb / 1024));
    };
    std::printf("%d elements of one kind\n", n);
    row("lines", lines);
    row("frames", frames);
    row("texts", texts);
    // Without lbltool the dump times are 0, and the ratio prints as 0.00 instead of dividing by
    // zero.
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("frames/lines: read %.2f  draw %.2f  dump %.2f\n", ratio(frames.read, lines.read),
                ratio(frames.draw, lines.draw), ratio(frames.dump, lines.dump));
    return 0;
}
