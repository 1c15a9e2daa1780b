// SPDX-License-Identifier: GPL-2.0-or-later
#include "bitmapexport.h"

#include "jobinputs.h"
#include "labeldocument.h"
#include "labelwalk.h"
#include "outputfile.h"
#include "paintersurface.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

// Renders a label to an image at screen resolution and saves it as a BMP. exportLabelBitmap checks
// the target path, has labelBitmap size and paint the image, and then writes it. The drawing
// itself goes through a millimetre surface laid over the image, so label coordinates need no
// conversion here.
void drawLabelForExport(DrawingSurface &s, const LabelDocument &doc)
{
    s.FilledBox(0, 0, s.ScaleWidth(), s.ScaleHeight(), ColorWhite);
    WalkOptions o;
    o.order = WalkOptions::Order::ByKind;
    o.convertBorderWidth = false; // the bitmap has the screen's pixels
    o.crossInvalidCodes = false;  // a file carries no hints meant for the view
    o.outlineBlocks = false;
    drawLabelAsShown(doc, s, o);
}

QImage labelBitmap(const LabelDocument &doc)
{
    const double ppm = screenPixelsPerMm();
    const double wMm = doc.sheet.LabelWidth, hMm = doc.sheet.LabelHeight;
    // A label no screen could show is no bitmap either.
    const auto px = [ppm](double mm) {
        // At 4 pixels per mm, 50 mm becomes 200 pixels. Zero, negative or non-finite sizes give 1,
        // and so does a tiny size that rounds to 0, so the image is never empty.
        return std::isfinite(mm) && mm > 0 ? std::clamp(roundHalfEvenInt(mm * ppm), 1, 20000) : 1;
    };
    QImage img(px(wMm), px(hMm), QImage::Format_RGB32);
    img.fill(Qt::white);
    const double dpi = ppm * kMmPerInch;
    img.setDotsPerMeterX(roundHalfEvenInt(ppm * 1000));
    img.setDotsPerMeterY(roundHalfEvenInt(ppm * 1000));
    QPainter p(&img);
    // The area in mm is worked out from the rounded pixel size, so the white ground fills the
    // image exactly.
    PainterSurface surface(&p, dpi, dpi, QSizeF(img.width() / ppm, img.height() / ppm));
    drawLabelForExport(surface, doc);
    return img;
}

bool exportLabelBitmap(const LabelDocument &doc, const QString &path, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Die Grafikdatei %1 konnte nicht gespeichert werden: %2")
                         .arg(path == QLatin1String("-") ? QStringLiteral("(Standardausgabe)") : path, why);
        return false;
    };
    OutputFile out(path);
    out.setInputs(labelInputFiles(doc));
    // Checked before drawing, so a refused path costs no rendering.
    if (const QString why = out.check(); !why.isEmpty())
        return fail(why);
    if (!out.writeImage(labelBitmap(doc), "BMP"))
        return fail(out.errorString());
    return true;
}
