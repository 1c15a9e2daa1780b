// SPDX-License-Identifier: GPL-2.0-or-later
// Feeds arbitrary bytes to the picture decoders through the label file reader:
// a label whose picture element and background name the file. Byte 0 chooses
// the file's suffix (the decoders look at the content, some at the name).
#include "labeldocument.h"
#include "labelfile.h"
#include "userprompts.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {
QTemporaryDir *tempDir = nullptr;
const char *const kSuffixes[] = {"bmp", "rle", "ico", "wmf", "svg", "png", "gif", "jpg"};
}

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libfreetype\nleak:libQt6Gui\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    tempDir = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const QString name = QStringLiteral("bild.") + QLatin1String(kSuffixes[data[0] % 8]);
    {
        QFile f(tempDir->filePath(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char *>(data) + 1, qint64(size) - 1);
    }
    const QString label = tempDir->filePath(QStringLiteral("bild.LBL"));
    {
        QFile f(label);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        const QByteArray n = name.toLatin1();
        f.write("vellora\r\n2.0\r\n 10\r\n 11\r\n 5\r\n 6\r\n 3\r\n 9\r\n 70\r\n 30\r\n 2.5\r\n 0\r\n\r\n\r\n\r\n"
                "img_BPic\r\n" + n + "\r\n 0\r\n 0\r\n-1\r\n 70\r\n 30\r\n\r\n\r\n\r\n\r\n\r\n"
                "lbl_Bild\r\n" + n + "\r\n 1\r\n 1\r\n0\r\n 20\r\n 10\r\n\r\n\r\n\r\n\r\n\r\n");
    }
    LabelDocument doc;
    RecordingPrompts prompts;
    LabelReadContext ctx;
    ctx.prompts = &prompts;
    ctx.picturePixels = 64'000'000; // the budget's refusal is a path of its own
    const ReadResult r = readLabelFile(label, doc, ctx);
    if (r == ReadResult::CannotOpen)
        std::abort();
    // A picture that loaded draws at its size.
    for (int i : doc.indices(KindPicture)) {
        const LabelPicture &p = doc.lbl_Bild.value(i).picture;
        if (!p.isNull())
            (void)p.toImage(QSize(64, 64));
    }
    return 0;
}
