#include "helpfiles.h"

#include "datafiles.h"

QString helpFilePath(const QString &page)
{
    return installedDataFile(QStringLiteral("help/") + page);
}
