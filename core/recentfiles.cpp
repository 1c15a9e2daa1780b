// SPDX-License-Identifier: GPL-2.0-or-later
#include "recentfiles.h"

#include "settings.h"

#include <QDir>
#include <QFileInfo>

// Keeps the list as numbered keys in one settings section: a change reads the whole list, edits it
// in memory and writes every slot again.
static QString fileKey(int n) { return QStringLiteral("File%1").arg(n); }

// Works on the path's text, so a file that is gone still matches its entry.
static QString normalised(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

RecentFiles::RecentFiles(const QString &section) : m_section(section) {}

QStringList RecentFiles::files() const
{
    QStringList out;
    for (int n = 1; n <= MaxFiles; ++n) {
        const QString path = SettingsStore::read(m_section, fileKey(n));
        // Gaps and repeats in the stored keys are skipped, so the list closes up.
        if (!path.isEmpty() && !out.contains(path))
            out.append(path);
    }
    return out;
}

void RecentFiles::add(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString p = normalised(path);
    QStringList list = files();
    list.removeAll(p);
    list.prepend(p);
    store(list.mid(0, MaxFiles));
}

void RecentFiles::remove(const QString &path)
{
    QStringList list = files();
    // Tried both ways, since an entry not stored in normalised form matches only as given. Nothing
    // is written when neither is found.
    if (list.removeAll(path) + list.removeAll(normalised(path)) > 0)
        store(list);
}

QString RecentFiles::missingMessage(const QString &path)
{
    return QStringLiteral("Die Datei ") + QDir::toNativeSeparators(path)
        + QStringLiteral(" gibt es nicht mehr. Sie wurde aus der Liste entfernt.");
}

void RecentFiles::store(const QStringList &files)
{
    for (int n = 1; n <= MaxFiles; ++n) {
        // Slots past the end are deleted, or a shortened list would keep its old tail: with three
        // files, File4 to File8 go.
        if (n <= files.size())
            SettingsStore::write(m_section, fileKey(n), files.at(n - 1));
        else
            SettingsStore::removeKey(m_section, fileKey(n));
    }
}
