// SPDX-License-Identifier: GPL-2.0-or-later
// Listing tables and field names of the linked database.
#include "databaselink.h"

#include "dataaccess.h"
#include "labeldocument.h"
#include "userprompts.h"

namespace {

// Fills a label's table list and then the field names of its chosen table, reading both through
// the dao layer. Each step takes its input from doc.link and opens the database for itself, so no
// connection is shared. A step whose database access fails empties a link field, so LinkComplete
// has to be tested again between them.
const QString kTitle = QStringLiteral("Datenbankzugriff-Fehler");

// The kinds whose tables are chosen from a list (the rest name one file).
bool listsTables(const QString &dbType)
{
    switch (dao::kindGroup(dbType)) {
    case dao::KindGroup::Access:
    case dao::KindGroup::Excel:
    case dao::KindGroup::Sqlite:
    case dao::KindGroup::Postgres:
        return true;
    default:
        return false;
    }
}

} // namespace

QString linkedDatabaseName(const LabelDocument &doc)
{
    // A connection text is no path; resolving it against the label's folder would spoil it.
    if (dao::kindGroup(doc.link.DbType) == dao::KindGroup::Postgres)
        return doc.link.DbName;
    return doc.resolvePath(doc.link.DbName);
}

void listTables(LabelDocument &doc, UserPrompts &prompts)
{
    const DatabaseLink &link = doc.link;
    if (link.DbType.isEmpty() || link.DbName.isEmpty())
        return;
    if (!listsTables(link.DbType)) {
        doc.setTableNames(QStringList{link.DbTable});
        return;
    }
    QString error;
    prompts.setWaitCursor(true);
    auto db = dao::OpenDatabase(linkedDatabaseName(doc), link.DbType, &error);
    prompts.setWaitCursor(false);
    if (!db) {
        // The error may quote the connection text, so passwords are masked before it is shown.
        prompts.message(kTitle, QStringLiteral("Fehler beim Öffnen der Datenbank\r\n") + dao::maskSecrets(error),
                        MsgIcon::Stop);
        doc.modifyLink([](DatabaseLink &l) { l.DbType.clear(); });
        return;
    }
    QStringList names;
    // System tables go in as empty names, which removeAll() below drops; either bit of
    // dbSystemObject is enough to count as one.
    for (const dao::TableDef &t : db->TableDefs())
        names.append((t.Attributes & dao::dbSystemObject) ? QString() : t.Name);
    if (dao::kindGroup(link.DbType) == dao::KindGroup::Access)
        for (const dao::QueryDef &q : db->QueryDefs())
            names.append(QLatin1String(kQueryPrefix) + q.Name);
    names.removeAll(QString());
    db->Close();
    doc.setTableNames(names);
}

void readFieldNames(LabelDocument &doc, UserPrompts &prompts)
{
    const DatabaseLink &link = doc.link;
    if (link.DbTable.isEmpty())
        return;
    QString source = link.DbTable;
    // sizeof counts the closing zero, so 5 - 1 = 4 characters are cut: "(A)>Kunden" becomes
    // "Kunden".
    if (source.startsWith(QLatin1String(kQueryPrefix)))
        source = source.mid(int(sizeof(kQueryPrefix)) - 1);
    QString error;
    QStringList names;
    prompts.setWaitCursor(true);
    auto db = dao::OpenDatabase(linkedDatabaseName(doc), link.DbType, &error);
    // Fields() runs only on an opened database, so error comes from whichever call failed.
    const bool ok = db && db->Fields(source, &names, &error);
    if (db)
        db->Close();
    prompts.setWaitCursor(false);
    if (!ok) {
        doc.modifyLink([](DatabaseLink &l) { l.DbTable.clear(); });
        prompts.message(kTitle, QStringLiteral("Fehler beim Lesen der Feldnamen\r\n") + dao::maskSecrets(error),
                        MsgIcon::Stop);
        return;
    }
    doc.setFieldNames(names);
}

void openLinkedDatabase(LabelDocument &doc, UserPrompts &prompts)
{
    doc.CheckDbLink();
    if (doc.LinkComplete)
        listTables(doc, prompts);
    // Tested anew because listTables() empties DbType when the database does not open.
    if (doc.LinkComplete)
        readFieldNames(doc, prompts);
}
