// SPDX-License-Identifier: GPL-2.0-or-later
#include "previewpng.h"

#include "outputfile.h"
#include "previewsurface.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>

namespace {
// Turns the preview of a print run into numbered PNG pages. pngPreview builds the surface the run
// draws on; afterwards writePngPages checks each target name, renders and saves page by page, and
// last removes leftover pages. Both checks and writes are given the run's input files. Messages go
// to stderr, and a false result has already been reported.
constexpr double kPngDpi = 150;

void say(const QString &text) { std::fprintf(stderr, "lbltool print: %s\n", qUtf8Printable(text)); }
} // namespace

std::unique_ptr<PreviewSurface> pngPreview(const PrintTarget &target, double borderLeft, double borderTop)
{
    // A copy, so the file name set below never reaches the caller's target.
    PrintTarget t = target;
    if (t.printerName.isEmpty())
        t.pdfPath = QStringLiteral("preview.pdf"); // never written: it only lays out the sheet
    return std::make_unique<PreviewSurface>(t, borderLeft, borderTop);
}

bool writePngPages(const PreviewSurface &preview, const QString &dir, qint64 labels, const QStringList &inputs)
{
    QDir out(dir);
    if (!QDir().mkpath(dir) || !out.exists()) {
        say(QStringLiteral("Der Ordner \"%1\" konnte nicht angelegt werden.").arg(dir));
        return false;
    }
    const int pages = preview.pageCount();
    const auto pagePath = [&](int i) {
        // Index 0 gives page-001.png; three digits are a minimum, so index 999 gives
        // page-1000.png.
        return out.filePath(QStringLiteral("page-%1.png").arg(i + 1, 3, 10, QLatin1Char('0')));
    };
    const auto refuse = [](const QString &path, const QString &why) {
        say(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2").arg(path, why));
        return false;
    };
    // Every page's name is checked before the first is drawn. The names are
    // ours: they follow no link.
    for (int i = 0; i < pages; ++i) {
        OutputFile file(pagePath(i), OutputName::Made);
        file.setInputs(inputs);
        if (const QString why = file.check(); !why.isEmpty())
            return refuse(pagePath(i), why);
    }
    for (int i = 0; i < pages; ++i) {
        const QImage img = preview.renderPage(i, kPngDpi);
        OutputFile file(pagePath(i), OutputName::Made);
        file.setInputs(inputs);
        if (img.isNull())
            return refuse(pagePath(i), QStringLiteral("Die Seite konnte nicht gezeichnet werden."));
        // Returning here leaves the pages saved so far in the folder and skips the removal below.
        if (!file.writeImage(img, "PNG"))
            return refuse(pagePath(i), file.errorString());
    }
    // Pages of an earlier, longer run would look like part of this one.
    static const QRegularExpression pageName(QStringLiteral("^page-(\\d{3,})\\.png$"));
    for (const QString &name : out.entryList(QDir::Files)) {
        const QRegularExpressionMatch m = pageName.match(name);
        // After a run of 3 pages, page-004.png goes and page-003.png stays; with 0 pages,
        // page-001.png goes as well. A number too large for int converts to 0, so that file is
        // kept.
        if (m.hasMatch() && m.captured(1).toInt() > pages)
            out.remove(name);
    }
    if (pages == 0)
        say(QStringLiteral("keine Label gedruckt"));
    else
        say(QStringLiteral("%1 Label auf %2 Seite(n) als Bilder in %3").arg(labels).arg(pages).arg(QDir(dir).absolutePath()));
    return true;
}
