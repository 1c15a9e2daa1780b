/*
 * Looks for a help page in a fixed list of folders and returns the first hit, so the compiled-in
 * folder wins.
 */
#include "helpfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString helpFilePath(const QString &page)
{
    const QStringList folders = {
        QStringLiteral(VELLORA_DATADIR "/help"),
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/vellora/help"),
    };
    for (const QString &folder : folders) {
        const QString path = QDir::cleanPath(folder + u'/' + page);
        // Folders do not count: an empty page name leads to the help folder itself and finds
        // nothing.
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}
