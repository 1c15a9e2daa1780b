// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Pieces the backends share: code pages, identifier quoting, file lookup.

#include "dataaccess.h"

#include <QByteArray>
#include <QMap>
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
// Why a database file cannot be read, as a message: missing, a folder, not a
// regular file, no permission; systemError when nothing else explains it.
QString fileFailure(const QString &file, const QString &systemError = QString());

std::unique_ptr<Database> openAccess(const QString &file, QString *error);
std::unique_ptr<Database> openDbfFolder(const QString &folder, QString *error);
std::unique_ptr<Database> openParadoxFolder(const QString &folder, QString *error);
// Excel 2.1 worksheets to 97-2003 workbooks, by our own reader.
std::unique_ptr<Database> openExcel(const QString &file, QString *error);
std::unique_ptr<Database> openSqlite(const QString &file, QString *error);
std::unique_ptr<Database> openCsvFolder(const QString &folder, QString *error);
std::unique_ptr<Database> openPostgres(const QString &conninfo, QString *error);

// Runs work in a child process and returns what it returned; false with a
// German description when the child crashed, ran too long or failed. The
// time allowed follows inputBytes (the size of the file it reads); of the
// child's error output the first few KB are kept for the description.
bool runIsolated(const std::function<QByteArray()> &work, QByteArray *result, QString *error, qint64 inputBytes = 0);
// A reader in a child process that sends its result in frames as it goes,
// for results too large to hold at once. The parent takes a frame when it
// needs one; until then the child waits on the full pipe. The time limit is
// for each frame: a child that keeps sending runs as long as it needs, one
// that stops sending is killed. Its error output is bounded as above.
class IsolatedStream {
public:
    // send() hands one frame to the parent; false once the parent is gone.
    using Send = std::function<bool(const QByteArray &frame)>;
    using Work = std::function<void(const Send &send)>;

    IsolatedStream() = default;
    ~IsolatedStream() { stop(); }
    IsolatedStream(const IsolatedStream &) = delete;
    IsolatedStream &operator=(const IsolatedStream &) = delete;

    // Starts work in a child; false with a German description when it cannot.
    bool start(const Work &work, qint64 inputBytes, QString *error);
    // The next frame. false at the end: error empty when the child ended
    // well, else why it did not (crashed, silent too long, cut short).
    bool next(QByteArray *frame, QString *error);
    // Ends the child (if it still runs) and waits for it.
    void stop();
    // The child's process id while there is one; 0 otherwise.
    qint64 pid() const { return m_pid; }

private:
    friend bool runIsolated(const std::function<QByteArray()> &, QByteArray *, QString *, qint64);
    // oneAnswer: the child's processor time is bounded by the limit as well.
    bool startChild(const Work &work, qint64 inputBytes, bool oneAnswer, QString *error);
    bool finish(bool timedOut, QString *error);

    qint64 m_pid = 0;
    qint64 m_frames = 0;
    int m_out = -1, m_err = -1;
    int m_limit = 5;
    bool m_budgetLimited = false; // the limit is what was left of the budget
    QByteArray m_got;  // what came of the frame not yet whole
    QByteArray m_said; // the first few KB of the child's error output
};
// How long such a child may run for an input of that size (seconds).
int isolationTimeLimit(qint64 inputBytes);
// A fixed limit instead (seconds); tests make it short.
void setIsolationTimeLimit(int seconds);

// How long a database server may keep silent (seconds): while connecting,
// unless the connection text has its own connect_timeout, and while a
// statement runs or its rows come. Tests make them short.
void setServerTimeouts(int connectSeconds, int silenceSeconds);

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

// What one table may bring into memory, for every backend alike: a small
// damaged or crafted file must not make a snapshot of gigabytes.
constexpr qint64 kMaxTableCells = 4'000'000;
constexpr qint64 kMaxTableBytes = qint64(256) << 20;
class TableBudget {
public:
    explicit TableBudget(QString table) : m_table(std::move(table)) {}
    // Before reading: false with the message when rows × fields alone are over it.
    bool fits(qint64 rows, qint64 fields, QString *error) const;
    // Counts one row as it is taken; false with the message once over the budget.
    bool take(const QVariantList &row, QString *error);
    // Counts cells without their text (a grid still to be built).
    bool takeCells(qint64 cells, QString *error);
    QString tooLarge() const;

private:
    QString m_table;
    qint64 m_cells = 0;
    qint64 m_bytes = 0;
};


} // namespace dao::detail
