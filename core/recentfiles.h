// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The last label files a program opened or saved, newest first, kept in the
// settings store in a section of its own ("File1" ... "File8").

#include <QString>
#include <QStringList>

class RecentFiles {
public:
    static constexpr int MaxFiles = 8;
    // The section of the label files' list the designer and the batch printer share.
    static QString labelFilesSection() { return QStringLiteral("RecentFiles"); }

    // section: the store's section, one per program ("Designer zuletzt", ...).
    explicit RecentFiles(const QString &section);

    QStringList files() const;
    // Puts the file first (once, compared by absolute path) and keeps the newest eight.
    void add(const QString &path);
    void remove(const QString &path);

    // "Die Datei X gibt es nicht mehr. Sie wurde aus der Liste entfernt."
    static QString missingMessage(const QString &path);

private:
    void store(const QStringList &files);
    QString m_section;
};
