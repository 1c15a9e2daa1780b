// SPDX-License-Identifier: GPL-2.0-or-later
// Feeds arbitrary bytes to the metafile reader and draws what it read: a refusal
// must come with a German reason, and nothing may crash, hang or grow unbounded.
#include "wmfpicture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdlib>

// The font system keeps its caches until exit; they are no leak of the reader.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libfreetype\nleak:libQt6Gui\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen"); // fonts measure without a display
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const std::shared_ptr<const WmfDrawing> drawing = parseWindowsMetafile(bytes, &error);
    if (!drawing) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    if (!(drawing->sizeMm().width() > 0 && drawing->sizeMm().height() > 0))
        std::abort();
    QImage img(48, 48, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    drawing->paint(p, QRectF(0, 0, 48, 48));
    return 0;
}
