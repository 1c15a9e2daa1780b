// SPDX-License-Identifier: GPL-2.0-or-later
#include "datafiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString installedDataFile(const QString &relative, const QString &programFolder)
{
    // With the program in /opt/x/bin this gives /opt/x/share/vellora/<relative>; cleanPath()
    // resolves the ".." in the text alone, without following links.
    const QString beside = QDir::cleanPath(programFolder + QStringLiteral("/../share/vellora/") + relative);
    if (QFileInfo::exists(beside))
        return beside;
    return QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                  QStringLiteral("vellora/") + relative);
}

QString installedDataFile(const QString &relative)
{
    // applicationDirPath() needs the application object, so call this only once that exists.
    return installedDataFile(relative, QCoreApplication::applicationDirPath());
}
