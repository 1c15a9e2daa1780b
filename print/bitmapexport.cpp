/*
 * Renders a label into an image at screen resolution and saves it as a BMP. exportLabelBitmap
 * checks the target path, has labelBitmap draw through drawLabelForExport, and then writes by way
 * of a temporary file.
 */
#include "bitmapexport.h"

#include "labeldocument.h"
#include "labelwalk.h"
#include "paintersurface.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

void drawLabelForExport(DrawingSurface &s, const LabelDocument &doc)
{
    s.FilledBox(0, 0, s.ScaleWidth(), s.ScaleHeight(), ColorWhite);
    WalkOptions o;
    o.order = WalkOptions::Order::ByKind;
    o.convertBorderWidth = false; // the bitmap has the screen's pixels
    o.crossInvalidCodes = false;  // a file carries no hints meant for the view
    drawLabelAsShown(doc, s, o);
}

QImage labelBitmap(const LabelDocument &doc)
{
    const double ppm = screenPixelsPerMm();
    const double wMm = doc.sheet.LabelWidth, hMm = doc.sheet.LabelHeight;
    // A label no screen could show is no bitmap either.
    const auto px = [ppm](double mm) {
        // Sizes that are not finite or not positive become 1 pixel, since an empty QImage could
        // not be painted on. At 4 pixels per mm, 70 mm would give 280; the cap is 20000.
        return std::isfinite(mm) && mm > 0 ? std::clamp(roundHalfEvenInt(mm * ppm), 1, 20000) : 1;
    };
    QImage img(px(wMm), px(hMm), QImage::Format_RGB32);
    img.fill(Qt::white);
    const double dpi = ppm * kMmPerInch;
    img.setDotsPerMeterX(roundHalfEvenInt(ppm * 1000));
    img.setDotsPerMeterY(roundHalfEvenInt(ppm * 1000));
    QPainter p(&img);
    // The size in mm is computed back from the rounded pixel counts, so the surface covers the
    // image exactly.
    PainterSurface surface(&p, dpi, dpi, QSizeF(img.width() / ppm, img.height() / ppm));
    drawLabelForExport(surface, doc);
    return img;
}

bool exportLabelBitmap(const LabelDocument &doc, const QString &path, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Die Grafikdatei %1 konnte nicht gespeichert werden: %2").arg(path, why);
        return false;
    };
    const QFileInfo fi(path);
    // These checks come before the drawing, and each gives its own reason instead of a general
    // failure to open.
    if (fi.isDir())
        return fail(QStringLiteral("Unter diesem Namen steht ein Ordner."));
    if (!fi.absoluteDir().exists())
        return fail(QStringLiteral("Der Ordner ist nicht vorhanden."));
    if (fi.exists() && !fi.isFile())
        return fail(QStringLiteral("Das ist keine gewöhnliche Datei."));
    const QImage img = labelBitmap(doc);
    // QSaveFile writes beside the target; on any return before commit() the old file stays as it
    // was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Es fehlt die Berechtigung zum Schreiben."));
    // Flushing brings out write errors still hidden in the buffer, such as a full disk, while they
    // can be reported as such.
    if (!img.save(&file, "BMP") || !file.flush())
        return fail(QStringLiteral("Beim Schreiben ist ein Fehler aufgetreten (ist der Datenträger voll?)."));
    if (!file.commit())
        return fail(QStringLiteral("Die bisherige Datei konnte nicht ersetzt werden."));
    return true;
}
