// SPDX-License-Identifier: GPL-2.0-or-later
#include "filedrops.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

// Picks the local paths out of a drop, none when there is no data, and knows label files by their
// suffix alone.
QStringList droppedLocalFiles(const QMimeData *data)
{
    QStringList out;
    if (data && data->hasUrls())
        for (const QUrl &u : data->urls())
            if (u.isLocalFile())
                out.append(u.toLocalFile());
    return out;
}

bool isLabelFileName(const QString &path)
{
    // Only the last suffix counts: a.b.LBL passes, a.lbl.bak does not.
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("lbl"), Qt::CaseInsensitive) == 0
        || suffix.compare(QLatin1String("glabels"), Qt::CaseInsensitive) == 0;
}
