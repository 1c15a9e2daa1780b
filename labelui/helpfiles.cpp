// SPDX-License-Identifier: GPL-2.0-or-later
#include "helpfiles.h"

#include "datafiles.h"

#include <QProcess>
#include <QStandardPaths>

// Finds a help page below "help/" in the data files, and asks xdg-mime whether a program is
// registered for text/html.
QString helpFilePath(const QString &page)
{
    return installedDataFile(QStringLiteral("help/") + page);
}

bool desktopShowsHtml()
{
    if (!qEnvironmentVariableIsEmpty("BROWSER"))
        return true;
    // Without xdg-utils the desktop may have another way: let it try.
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (query.isEmpty())
        return true;
    QProcess p;
    p.start(query, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")});
    // Failing to start or taking over 3 seconds counts as yes; the second wait collects the killed
    // process before p is destroyed.
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished();
        return true;
    }
    return p.exitStatus() == QProcess::NormalExit && !p.readAllStandardOutput().trimmed().isEmpty();
}
