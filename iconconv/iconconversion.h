// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The converter's work apart from its window: load the icon, draw it over white,
// write the bitmap beside it.

#include <QImage>
#include <QString>
#include <QStringList>

class QTextStream;

namespace IconConversion {

// The path for messages, control characters escaped (\n, \t, \xNN).
QString shownName(const QString &path);

// The chosen path with its last three characters replaced by "BMP"
// (x.ico -> x.BMP), whatever the extension's length.
QString bitmapPathFor(const QString &iconPath);

// The icon as Qt's icon loading gives it; a null image and a German reason on failure.
QImage loadIcon(const QString &path, QString *error);

// The icon's pixel size, the icon at the top-left corner over white, in the
// display's colour format.
QImage bitmapOf(const QImage &icon);

// Writes `image` as a Windows bitmap to `path`, replacing a file there; never
// leaves a half-written file. False and a German reason on failure.
// `sourcePath` is never replaced.
bool writeBitmap(const QImage &image, const QString &path, const QString &sourcePath,
                 QString *error);

// The conversion of `pelmor FILE.ico...`: each icon converted beside itself as the
// window converts it, "Bild wurde umgewandelt: PATH" on out for each, the German
// reason on err for each that fails. 0 when all were converted, 2 when any failed.
int convertFiles(const QStringList &iconPaths, QTextStream &out, QTextStream &err);

} // namespace IconConversion
