// SPDX-License-Identifier: GPL-2.0-or-later
// How long a print preview of many labels takes to open: the job onto the
// preview surface plus the first page drawn for the screen.
//   preview_open [LABELS...]     (default 10000)
#include "benchsetup.h"
#include "labeldocument.h"
#include "previewsurface.h"
#include "printjob.h"
#include "userprompts.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    bench::offscreenUnlessSet();
    QGuiApplication app(argc, argv);
    QTemporaryDir store;
    bench::keepSettingsIn(store.path());
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts << QByteArray(argv[i]).toInt();
    if (counts.isEmpty())
        counts << 10000;

    LabelDocument doc; // 3 x 8, a running number, two texts and a frame
    doc.sheet.LabelsX = 3;
    doc.sheet.LabelsY = 8;
    doc.sheet.LabelWidth = 70;
    doc.sheet.LabelHeight = 36;
    for (int i = 1; i <= 3; ++i) {
        TextObject t;
        t.Kind = i == 1 ? QStringLiteral(" 1") : QStringLiteral("0");
        t.Caption = i == 1 ? QStringLiteral("Nr. #") : QStringLiteral("Zeile %1 mit etwas Text").arg(i);
        t.Left = t.AnchorX = 3;
        t.Top = float(i * 8);
        doc.add(t);
    }
    doc.add(FrameObject{});
    for (int n : counts) {
        RecordingPrompts prompts;
        PrintJobInput in;
        in.count = std::min(n, 32767);
        QElapsedTimer t;
        t.start();
        PreviewSurface preview(PrintTarget{QString(), store.filePath("x.pdf")}, 6, 6);
        runPreviewJob(doc, preview, in, prompts);
        const qint64 job = t.elapsed();
        preview.renderPage(0, 96);
        std::printf("%6d labels, %4d pages: job %lld ms, first page shown after %lld ms\n", in.count,
                    preview.pageCount(), job, t.elapsed());
    }
    return 0;
}
