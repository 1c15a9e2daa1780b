// SPDX-License-Identifier: GPL-2.0-or-later
#include "iconconversion.h"

#include "outputfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QTextStream>


namespace IconConversion {

// Converts icon files to bitmaps, for a window or for a list of paths with text output. An icon is
// loaded, painted onto white and written under a name derived from its own path. Loading and
// writing report failure by a null image or false and put a full sentence into the optional error
// string, with the path made printable first: a line feed appears as \n, an escape character as
// \x1b.
QString shownName(const QString &path)
{
    // A name with line breaks or terminal controls must not rewrite the lines around it.
    QString out;
    out.reserve(path.size());
    for (const QChar c : QDir::toNativeSeparators(path)) {
        const char16_t u = c.unicode();
        if (u == '\n')
            out += QStringLiteral("\\n");
        else if (u == '\t')
            out += QStringLiteral("\\t");
        else if (u < 0x20 || (u >= 0x7f && u < 0xa0))
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString bitmapPathFor(const QString &iconPath)
{
    // Count characters, not UTF-16 units: a name ending in a character outside
    // the BMP must not be cut inside its surrogate pair.
    qsizetype cut = iconPath.size();
    // The last three characters go whatever they are, so the path should end in a three-letter
    // suffix: "a.ico" leaves "a." and gives "a.BMP". A path of three characters or fewer becomes
    // just "BMP".
    for (int n = 0; n < 3 && cut > 0; ++n) {
        --cut;
        if (cut > 0 && iconPath.at(cut).isLowSurrogate() && iconPath.at(cut - 1).isHighSurrogate())
            --cut;
    }
    return iconPath.left(cut) + QStringLiteral("BMP");
}

QImage loadIcon(const QString &path, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Die Datei %1 konnte nicht als Bild geladen werden: %2")
                         .arg(shownName(path), why);
        // The null image is the failure signal; callers test isNull, as the error pointer may be
        // null.
        return QImage();
    };
    const QFileInfo fi(path);
    if (!fi.exists())
        return fail(QStringLiteral("Die Datei ist nicht vorhanden."));
    if (!fi.isFile())
        return fail(QStringLiteral("Das ist keine gewöhnliche Datei."));
    QImageReader reader(path);
    // The content decides the format, not the suffix, so another picture type named .ico can load
    // too.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull()) {
        if (reader.error() == QImageReader::FileNotFoundError
            || reader.error() == QImageReader::DeviceError)
            return fail(QStringLiteral("Die Datei kann nicht gelesen werden."));
        return fail(QStringLiteral("Sie ist kein Icon oder sie ist beschädigt."));
    }
    return image;
}

QImage bitmapOf(const QImage &icon)
{
    // 32 bits per pixel on screen; Qt stores it as a 24-bit bitmap.
    QImage out(icon.size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and the icon's transparent parts let this white show
    // through.
    out.fill(Qt::white);
    QPainter p(&out);
    QImage natural = icon;
    natural.setDevicePixelRatio(1.0);
    p.drawImage(QPoint(0, 0), natural);
    // Ends painting before the image is handed on, as the painter still refers to it.
    p.end();
    return out;
}

bool writeBitmap(const QImage &image, const QString &path, const QString &sourcePath,
                 QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Die Bitmap %1 konnte nicht gespeichert werden: %2").arg(shownName(path), why);
        return false;
    };
    if (image.isNull())
        return fail(QStringLiteral("Es ist kein Bild vorhanden."));
    // The name is made from the icon's: it follows no link and never replaces the icon.
    OutputFile file(path, OutputName::Made);
    // The source must be named before writing, so that the output can be kept off it.
    if (!sourcePath.isEmpty())
        file.setInputs({sourcePath});
    if (!file.writeImage(image, "BMP"))
        return fail(file.errorString());
    return true;
}

int convertFiles(const QStringList &iconPaths, QTextStream &out, QTextStream &err)
{
    int status = 0;
    for (const QString &path : iconPaths) {
        QString error;
        const QImage icon = loadIcon(path, &error);
        const QString target = bitmapPathFor(path);
        // Stops at the first failure, so a null icon is never converted and error holds the reason
        // of the step that failed.
        if (icon.isNull() || !writeBitmap(bitmapOf(icon), target, path, &error)) {
            err << error << Qt::endl;
            // One bad file does not stop the rest, and later successes do not reset the status: of
            // three icons with the second damaged, two are written and the result is 2. An empty
            // list gives 0.
            status = 2;
            continue;
        }
        out << QStringLiteral("Bild wurde umgewandelt: ") << shownName(target) << Qt::endl;
    }
    return status;
}

} // namespace IconConversion
