// SPDX-License-Identifier: GPL-2.0-or-later
#include "spoolfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// A folder of our own: made by us, ours, reachable by nobody else, no link.
bool ownFolder(const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    // lstat looks at the name itself, so a link fails the folder test even when it leads to a
    // folder.
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 0077) != 0 && ::chmod(p.constData(), 0700) != 0)
        return false;
    return true;
}

// Signal 0 only asks whether the process exists. EPERM means it runs under another user, so only
// ESRCH counts as gone.
bool processGone(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

QString spoolFolder()
{
    // In the temporary folder, not the small runtime one: spools can be large.
    QString temp = QDir::tempPath(); // empty when TMPDIR names no folder
    if (temp.isEmpty())
        temp = QStringLiteral("/tmp");
    const QString f = temp + QStringLiteral("/vellora-spool-%1").arg(::getuid());
    return ownFolder(f) ? f : QString();
}

QString spoolTemplate()
{
    QString folder = spoolFolder();
    if (folder.isEmpty())
        folder = QDir::tempPath().isEmpty() ? QStringLiteral("/tmp") : QDir::tempPath();
    return folder + QStringLiteral("/spool-%1-XXXXXX.pdf").arg(QCoreApplication::applicationPid());
}

void removeStaleSpools()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work, so a folder that cannot be had is not tried again.
    done = true;
    const QString folder = spoolFolder();
    if (folder.isEmpty())
        return;
    static const QRegularExpression name(QStringLiteral("^spool-(\\d+)-.*\\.pdf$"));
    const QStringList files = QDir(folder).entryList({QStringLiteral("spool-*.pdf")}, QDir::Files | QDir::Hidden);
    for (const QString &f : files) {
        const QRegularExpressionMatch m = name.match(f);
        if (!m.hasMatch())
            continue;
        const qint64 pid = m.captured(1).toLongLong();
        if (pid <= 0 || pid == QCoreApplication::applicationPid())
            continue;
        // Only a process that is gone (the folder is ours alone).
        if (processGone(pid))
            QFile::remove(folder + QLatin1Char('/') + f);
    }
}

qint64 spoolRoom(const QString &spoolPath)
{
    // Asked once a page: statvfs, not QStorageInfo, which reads the mount table each time.
    struct statvfs v {};
    if (::statvfs(QFile::encodeName(QFileInfo(spoolPath).absolutePath()).constData(), &v) != 0)
        return -1;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize.
    return qint64(v.f_bavail) * qint64(v.f_frsize);
}

bool spoolDiskFull(const QString &spoolPath)
{
    constexpr qint64 kSpoolReserve = qint64(64) << 20;
    const qint64 room = spoolRoom(spoolPath);
    return room >= 0 && room < kSpoolReserve;
}

QString spoolFullText()
{
    return QStringLiteral("Auf dem Datenträger ist nicht genug Platz für die Druckdatei; der Druck wurde abgebrochen.");
}
