/*
 * Converts icon files to opaque bitmaps, for a single file or for a list. The path runs from
 * loadIcon() through bitmapOf() to writeBitmap(), with the target name from bitmapPathFor();
 * convertFiles() chains them for each path. loadIcon() and writeBitmap() report failure by a null
 * image or false and put a German sentence into error, unless that pointer is null.
 */
#include "iconconversion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <QTextStream>

#include <filesystem>
#include <system_error>

namespace IconConversion {

// Takes off the last three characters, whatever they are, and appends BMP; the dot stays, so
// haus.ico becomes haus.BMP. Paths are expected to end in a suffix of three characters.
QString bitmapPathFor(const QString &iconPath)
{
    // Count characters, not UTF-16 units: a name ending in a character outside
    // the BMP must not be cut inside its surrogate pair.
    qsizetype cut = iconPath.size();
    for (int n = 0; n < 3 && cut > 0; ++n) {
        --cut;
        // For one plain letter followed by three surrogate pairs, 7 units in all, cut goes from 7
        // to 5, 3 and 1.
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
                         .arg(QDir::toNativeSeparators(path), why);
        return QImage();
    };
    const QFileInfo fi(path);
    if (!fi.exists())
        return fail(QStringLiteral("Die Datei ist nicht vorhanden."));
    if (!fi.isFile())
        return fail(QStringLiteral("Das ist keine gewöhnliche Datei."));
    QImageReader reader(path);
    // The content decides, not the suffix, so an icon under another name loads, as does another
    // picture format that Qt can read.
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull()) {
        // Tells a file that cannot be read from one whose content cannot be decoded.
        if (reader.error() == QImageReader::FileNotFoundError
            || reader.error() == QImageReader::DeviceError)
            return fail(QStringLiteral("Die Datei kann nicht gelesen werden."));
        return fail(QStringLiteral("Sie ist kein Icon oder sie ist beschädigt."));
    }
    return image;
}

// Paints the icon on white, since the target format has no transparency; see-through parts come
// out white in the bitmap.
QImage bitmapOf(const QImage &icon)
{
    // 32 bits per pixel on screen; Qt stores it as a 24-bit bitmap.
    QImage out(icon.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    QImage natural = icon;
    // Keeps one icon pixel to one bitmap pixel; a ratio of 2 would draw the icon at half size.
    natural.setDevicePixelRatio(1.0);
    p.drawImage(QPoint(0, 0), natural);
    p.end();
    return out;
}

// Compares the files that the paths lead to, not their spelling, so a link to the icon is
// recognised as well. An error in the comparison counts as different files.
static bool sameFile(const QString &a, const QString &b)
{
    std::error_code ec;
    const bool same = std::filesystem::equivalent(std::filesystem::path(QFile::encodeName(a).toStdString()),
                                                  std::filesystem::path(QFile::encodeName(b).toStdString()), ec);
    return !ec && same;
}

// Checks the target before opening it, so that common causes get a message of their own. QSaveFile
// writes to a temporary file and puts it in place on commit(); any earlier return drops it and
// leaves an existing bitmap as it was.
bool writeBitmap(const QImage &image, const QString &path, const QString &sourcePath,
                 QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Die Bitmap %1 konnte nicht gespeichert werden: %2")
                         .arg(QDir::toNativeSeparators(path), why);
        return false;
    };
    if (image.isNull())
        return fail(QStringLiteral("Es ist kein Bild vorhanden."));
    const QFileInfo fi(path);
    if (fi.isDir())
        return fail(QStringLiteral("Unter diesem Namen steht ein Ordner."));
    if (!fi.absoluteDir().exists())
        return fail(QStringLiteral("Der Ordner ist nicht vorhanden."));
    if (fi.exists() && !fi.isFile())
        return fail(QStringLiteral("Das ist keine gewöhnliche Datei."));
    if (!sourcePath.isEmpty() && fi.exists() && sameFile(path, sourcePath))
        return fail(QStringLiteral("Sie würde die gewählte Datei selbst ersetzen."));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Es fehlt die Berechtigung zum Schreiben."));
    // Flushing here brings out errors of buffered data, such as a full disk, under this message
    // and not under the one for commit().
    if (!image.save(&file, "BMP") || !file.flush())
        return fail(QStringLiteral("Beim Schreiben ist ein Fehler aufgetreten (ist der Datenträger voll?)."));
    if (!file.commit())
        return fail(QStringLiteral("Die bisherige Datei konnte nicht ersetzt werden."));
    return true;
}

// One failed file does not stop the others. Returns 0 when no file failed, also for an empty list,
// and 2 as soon as one did.
int convertFiles(const QStringList &iconPaths, QTextStream &out, QTextStream &err)
{
    int status = 0;
    for (const QString &path : iconPaths) {
        QString error;
        const QImage icon = loadIcon(path, &error);
        const QString target = bitmapPathFor(path);
        // A null icon ends the test before writeBitmap() runs, so error still holds the reason
        // from loadIcon().
        if (icon.isNull() || !writeBitmap(bitmapOf(icon), target, path, &error)) {
            err << error << Qt::endl;
            status = 2;
            continue;
        }
        out << QStringLiteral("Bild wurde umgewandelt: ") << QDir::toNativeSeparators(target) << Qt::endl;
    }
    return status;
}

} // namespace IconConversion
