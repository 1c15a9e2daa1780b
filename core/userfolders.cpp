// SPDX-License-Identifier: GPL-2.0-or-later
#include "userfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

// Picks the platform's documents location if it exists as a directory, else the home folder, as a
// cleaned path.
QString userDocumentsFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = QDir::homePath();
    return QDir::cleanPath(dir);
}
