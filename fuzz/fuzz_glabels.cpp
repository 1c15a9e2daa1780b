// SPDX-License-Identifier: GPL-2.0-or-later
// Feeds arbitrary bytes to the gLabels reader (plain or gzip XML) and maps what it
// accepts into a label, embedded pictures saved into a folder of the run's own.
#include "glabelsfile.h"
#include "glabelsimport.h"
#include "labeldocument.h"
#include "userprompts.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>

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
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString why;
    const auto gl = glabels::parse(bytes, &why);
    if (!gl)
        return 0;
    LabelDocument doc;
    RecordingPrompts prompts;
    LabelReadContext ctx;
    ctx.prompts = &prompts;
    importGlabels(*gl, tempDir->filePath(QStringLiteral("in.glabels")), doc, ctx);
    return 0;
}
