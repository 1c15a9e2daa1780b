// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// What the print benchmarks share: the address label (three field texts, one
// literal, a frame and a line on 3 x 8 labels of 70 x 37 mm), a print job of it
// to PDF, a measurement in a child process of its own and the median of ratios.
#include "barcodeencoder.h"
#include "labeldocument.h"
#include "printerdocument.h"
#include "printjob.h"
#include "userprompts.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QList>
#include <QStringList>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

namespace bench {

inline TextObject text(int kind, const QString &caption, float left, float top)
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

// The address label linked to link, its three field texts showing fields.
inline void addressLabel(LabelDocument &doc, const DatabaseLink &link, const QStringList &fields)
{
    SheetFormat &s = doc.sheet;
    s.LabelsX = 3; s.LabelsY = 8; s.LabelWidth = 70; s.LabelHeight = 37; s.BTop = 0; s.BLeft = 0;
    doc.link = link;
    doc.CheckDbLink();
    doc.add(text(4, fields.at(0), 5, 5));
    doc.add(text(4, fields.at(1), 5, 11));
    doc.add(text(4, fields.at(2), 5, 17));
    doc.add(text(0, "Absender: Vellora GmbH", 5, 27));
    FrameObject f;
    f.Left = 2; f.Top = 2; f.Width = 66; f.Height = 33;
    doc.add(f);
    LineObject l;
    l.X1 = 5; l.Y1 = 25; l.X2 = 65; l.Y2 = 25;
    doc.add(l);
}

struct JobFigures {
    double seconds = 0;
    int pages = 0;
    qint64 bytes = 0;
};

// This process from now on runs on the first n of the cores it may use, as a
// machine of n cores would; what a job takes as the cores available. The cores given.
inline int useCores(int n)
{
    cpu_set_t all, some;
    CPU_ZERO(&some);
    if (sched_getaffinity(0, sizeof all, &all) != 0)
        return 0;
    int taken = 0;
    for (int c = 0; c < CPU_SETSIZE && taken < n; ++c)
        if (CPU_ISSET(c, &all)) {
            CPU_SET(c, &some);
            ++taken;
        }
    sched_setaffinity(0, sizeof some, &some);
    return taken;
}

// The cores this process may use.
inline int coresHere()
{
    cpu_set_t all;
    return sched_getaffinity(0, sizeof all, &all) == 0 ? CPU_COUNT(&all) : 1;
}

// One print job of doc into the PDF file pdf, timed from the printer's opening to
// its end; with encoder, the codes' encodings come from there. threads as the
// job takes them: 0 the cores available, 1 all drawn by the job itself.
inline JobFigures printToPdf(LabelDocument &doc, const QString &pdf, RecordingPrompts &prompts,
                             BarcodeEncoder *encoder = nullptr, int threads = 0)
{
    QElapsedTimer t;
    t.start();
    PrinterDocument printer(PrintTarget{QString(), pdf}, &prompts);
    printer.setOffsets(0, 0);
    PrintJobInput in;
    in.borderLeft = in.borderTop = 0;
    in.keepOpen = true;
    in.encoder = encoder;
    in.threads = threads;
    runPrintJob(doc, printer, in, prompts);
    JobFigures out;
    out.pages = printer.pageCount();
    printer.EndDoc();
    out.seconds = t.nsecsElapsed() / 1e9;
    out.bytes = QFileInfo(pdf).size();
    return out;
}

// f's figures measured in a child of its own, so the peak memory is that run's
// alone and no run warms the next one's caches. R is plain data with `seconds`,
// which is -1 when the child gave no answer.
template <typename F> auto inChild(F f) -> decltype(f())
{
    using R = decltype(f());
    int fds[2];
    if (pipe(fds) != 0)
        return f();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const R r = f();
        const ssize_t n = write(fds[1], &r, sizeof r);
        _exit(n == ssize_t(sizeof r) ? 0 : 1);
    }
    close(fds[1]);
    R r;
    if (read(fds[0], &r, sizeof r) != ssize_t(sizeof r))
        r.seconds = -1;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return r;
}

inline double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v.at(v.size() / 2) : (v.at(v.size() / 2 - 1) + v.at(v.size() / 2)) / 2;
}

} // namespace bench
