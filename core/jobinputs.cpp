// SPDX-License-Identifier: GPL-2.0-or-later
#include "jobinputs.h"

#include "labeldocument.h"

#include <QDir>
#include <QFileInfo>

// Gathers the paths a label's job depends on, starting with the label file as stored. Picture,
// background and database names go through resolvePath, so the list holds the paths looked up on
// disk; picture index 0, the prototype, is left out.
QStringList labelInputFiles(const LabelDocument &doc)
{
    QStringList files;
    if (!doc.filePath.isEmpty())
        files.append(doc.filePath);
    for (auto it = doc.lbl_Bild.cbegin(); it != doc.lbl_Bild.cend(); ++it)
        if (it.key() != 0 && !it->FileName.isEmpty())
            files.append(doc.resolvePath(it->FileName));
    if (!doc.img_BPic.FileName.isEmpty())
        files.append(doc.resolvePath(doc.img_BPic.FileName));
    if (!doc.link.DbName.isEmpty()) {
        const QString db = doc.resolvePath(doc.link.DbName);
        const QFileInfo fi(db);
        if (fi.isDir() && !doc.link.DbTable.isEmpty()) {
            // Folder kinds keep a table in files named after it (data, memo, index).
            const QString stem = QFileInfo(doc.link.DbTable).completeBaseName();
            // DbTable "KUNDEN.DBF" gives the stem "KUNDEN", which matches KUNDEN.DBF, KUNDEN.CDX
            // and a bare KUNDEN.
            for (const QFileInfo &f : QDir(db).entryInfoList({stem + QStringLiteral(".*"), stem}, QDir::Files))
                files.append(f.absoluteFilePath());
        } else if (fi.isFile()) {
            files.append(fi.absoluteFilePath());
        }
    }
    // Two pictures may name one file.
    files.removeDuplicates();
    return files;
}
