// SPDX-License-Identifier: GPL-2.0-or-later
#include "fileproblem.h"
#include "messagetext.h"

#include <QFileInfo>

QString fileProblem(const QString &path)
{
    const QFileInfo fi(path);
    // exists() follows links, so a dangling link arrives here too, and isSymLink() tells it from a
    // missing file.
    if (!fi.exists())
        return fi.isSymLink() ? QStringLiteral("sie verweist auf eine Datei, die nicht vorhanden ist")
                              : QStringLiteral("sie ist nicht vorhanden");
    if (fi.isDir())
        return QStringLiteral("das ist ein Ordner");
    // A device or pipe could be read without end.
    if (!fi.isFile())
        return QStringLiteral("das ist keine gewöhnliche Datei");
    if (!fi.isReadable())
        return QStringLiteral("es fehlt die Leseberechtigung");
    return QString();
}

QString openFailureReason(const QString &path, const QString &systemError)
{
    const QString why = fileProblem(path);
    if (!why.isEmpty())
        return why;
    // Qt's and the system's words are English: in brackets after ours.
    const QString said = shortValue(systemError.simplified());
    return said.isEmpty() ? QStringLiteral("das System meldet einen unbekannten Fehler")
                          : QStringLiteral("das System meldet einen Fehler (%1)").arg(said);
}
