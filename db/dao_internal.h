#pragma once
// Pieces the backends share: code pages, identifier quoting, file lookup.

#include "dataaccess.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace dao::detail {

// Text in a Windows/DOS code page (437, 850, 1252, 10000 ...) to Unicode.
// Unknown code pages are read as Windows-1252.
QString decode(const char *data, qsizetype len, int codepage);
inline QString decode(const QByteArray &b, int codepage) { return decode(b.constData(), b.size(), codepage); }

// An SQL identifier in double quotes, inner quotes doubled.
QString quoteIdentifier(const QString &name);

// The file in folder whose name up to its first "." is table (any letter case)
// and whose suffix is one of suffixes (lower case, without dot); empty if none.
QString findTableFile(const QString &folder, const QString &table, const QStringList &suffixes);
// The names (up to the first ".") of all such files in folder, sorted.
QStringList tableFilesIn(const QString &folder, const QStringList &suffixes);
// A sibling of file with another suffix (any letter case); empty if none.
QString findSibling(const QString &file, const QStringList &suffixes);

// The kinds that keep one table per file in a folder (dBASE, FoxPro, Paradox,
// text): tables listed from the files, a table's file found by its name.
class FolderDatabase : public Database {
public:
    // listFields: TableDefs reads each table's field names (cheap for the kind).
    FolderDatabase(QString folder, QStringList suffixes, bool listFields);
    QList<TableDef> TableDefs() override;

protected:
    // The file of table; empty with a German description when there is none.
    QString tableFile(const QString &table, QString *error) const;
    QString m_folder;

private:
    QStringList m_suffixes;
    bool m_listFields;
};
// false with a German description when folder is not a folder.
bool folderExists(const QString &folder, QString *error);

std::unique_ptr<Database> openAccess(const QString &file, QString *error);
std::unique_ptr<Database> openDbfFolder(const QString &folder, QString *error);
std::unique_ptr<Database> openParadoxFolder(const QString &folder, QString *error);
std::unique_ptr<Database> openExcel(const QString &file, QString *error);
std::unique_ptr<Database> openSqlite(const QString &file, QString *error);
std::unique_ptr<Database> openCsvFolder(const QString &folder, QString *error);
std::unique_ptr<Database> openPostgres(const QString &conninfo, QString *error);

// Our own reader of Excel files: 2.1 to 4.0 worksheets and 5.0 to 2003 workbooks.
std::unique_ptr<Database> openBiffWorksheet(const QString &file, QString *error);
// Runs work in a child process and returns what it returned; false with a
// German description when the child crashed, ran too long or failed.
bool runIsolated(const std::function<QByteArray()> &work, QByteArray *result, QString *error);
// How long such a child may run (seconds); tests make it short.
void setIsolationTimeLimit(int seconds);

// A saved select query of an Access database that we can run ourselves: one
// table, plain columns (with aliases), DISTINCT and ORDER BY of columns.
struct QueryPlan {
    QString table;
    QStringList sourceColumns; // the table's columns, in output order
    QStringList outputNames;
    QList<QPair<QString, bool>> order; // column, descending
    bool distinct = false;
};
struct SystemRows {
    QStringList names;
    QList<QVariantList> rows;
};
// The column a reference like "[Tabelle].[Feld]" or "Tabelle.Feld" names; empty otherwise.
QString columnOf(const QString &expr);
// Plans the query name from MSysObjects and MSysQueries; false with a German
// description when it does not exist or is more than we can run.
bool planSavedQuery(const QString &name, const SystemRows &objects, const SystemRows &queries,
                    const std::function<bool(const QString &, QStringList *, QString *)> &columnsOf, QueryPlan *plan,
                    QString *error);
// The query's rows from its table's rows (names = the table's columns).
QList<QVariantList> applyQueryPlan(const QueryPlan &plan, const QStringList &names, QList<QVariantList> tableRows);

// A grid of cells whose first row names the fields, as a snapshot.
std::unique_ptr<Recordset> sheetRecordset(QList<QVariantList> grid);


} // namespace dao::detail
