// SPDX-License-Identifier: GPL-2.0-or-later
// Feeds arbitrary bytes to the label file reader, then writes what it read and
// reads that again: the second read must accept the file.
#include "labeldocument.h"
#include "labelfile.h"
#include "userprompts.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {
QTemporaryDir *tempDir = nullptr;
}

// The font system keeps its caches until exit; they are no leak of the reader.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libfreetype\nleak:libQt6Gui\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen"); // fonts measure without a display
    static QGuiApplication app(*argc, *argv);
    tempDir = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString in = tempDir->filePath(QStringLiteral("in.LBL"));
    {
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    LabelDocument doc;
    RecordingPrompts prompts;
    RecordingProgress progress;
    LabelReadContext ctx;
    ctx.prompts = &prompts;
    ctx.progress = &progress;
    if (readLabelFile(in, doc, ctx) != ReadResult::Read)
        return 0;
    if (progress.value > progress.maximum || progress.finishes != 1)
        std::abort();

    const QString out = tempDir->filePath(QStringLiteral("out.LBL"));
    QString error;
    if (!writeLabelFile(doc, out, &error))
        std::abort();
    LabelDocument again;
    RecordingPrompts prompts2;
    ctx.prompts = &prompts2;
    ctx.progress = nullptr;
    if (readLabelFile(out, again, ctx) != ReadResult::Read)
        std::abort();
    return 0;
}
