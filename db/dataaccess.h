// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Our small data-access layer: databases, table and query definitions and
// snapshot recordsets, one backend per database kind chosen by the connect text.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace dao {

struct FieldDef {
    QString Name;
};

// Attributes: bit values as the link dialog expects them.
constexpr qint32 dbSystemObject = 0x80000002;

struct TableDef {
    QString Name;
    qint32 Attributes = 0;
    QList<FieldDef> Fields;
};

struct QueryDef {
    QString Name;
    QString SQL;
};

// Where a forward-only record set takes its rows from: a query stepping
// through its result, a file read as it goes.
class RowCursor {
public:
    virtual ~RowCursor() = default;
    // Back before the first row (reads the source again); false with a German description.
    virtual bool restart(QString *error) = 0;
    // The next row; false at the end (error left empty) or with a German description.
    virtual bool next(QVariantList *row, QString *error) = 0;
};

// A snapshot of rows; values are QVariant, a null QVariant is a Null field.
// The rows are held once; positions and counts are 64-bit. A forward-only
// set holds just the current row: MoveFirst reads the source again, MoveLast
// reads through to the end.
class Recordset {
public:
    Recordset(QStringList fields, QList<QVariantList> rows);
    // Forward-only over cursor (before its first row) with count rows.
    Recordset(QStringList fields, std::unique_ptr<RowCursor> cursor, qint64 count);
    // The one record row with the fields of shape, sharing its lookup of them
    // (a print job's copy of each record, for a thread to read later).
    Recordset(const Recordset &shape, QVariantList row);
    virtual ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    bool Eof() const { return m_streamed ? m_end : m_pos >= m_rows.size() || m_rows.isEmpty(); }
    bool Bof() const { return m_streamed ? m_count == 0 : m_pos < 0 || m_rows.isEmpty(); }
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    qint64 RecordCount() const { return m_streamed ? m_count : m_rows.size(); }
    const QStringList &fieldNames() const { return m_fields; }
    // The column of a field: the one spelt exactly so, else the only one spelt so
    // without regard to case; -1 when there is none or the case leaves several.
    int column(const QString &field) const;
    // Value of a field (column()) in the current record; ok false when there is
    // no such field or no current record.
    QVariant value(const QString &field, bool *ok = nullptr) const;
    // Value by column number in the current record; null when out of range.
    QVariant value(int column) const;
    qint64 position() const { return m_pos; }
    void Close();
    // Why a forward-only set stopped before its last record (the source
    // failed, or the table lost rows while it was read); empty otherwise.
    const QString &failure() const { return m_failure; }
    // What the source holds less or otherwise than it says (a damaged header):
    // the records there are read, and the user is told this. Empty otherwise.
    const QString &notice() const { return m_notice; }
    void setNotice(const QString &text) { m_notice = text; }

private:
    void fetch();
    const QVariantList *current() const;

    QStringList m_fields;
    QHash<QString, int> m_columnOf;      // first column of each name
    QHash<QString, int> m_columnOfLower; // column of each lower-case name, -1 for several
    QList<QVariantList> m_rows;
    qint64 m_pos = 0;
    // Forward-only
    std::unique_ptr<RowCursor> m_cursor;
    bool m_streamed = false;
    QVariantList m_row;
    qint64 m_count = 0;
    bool m_end = true;
    QString m_failure;
    QString m_notice;
};

class Database {
public:
    virtual ~Database() = default;
    virtual QList<TableDef> TableDefs() = 0;
    virtual QList<QueryDef> QueryDefs() { return {}; }
    // A table or saved query by name; nullptr with a German description on failure.
    virtual std::unique_ptr<Recordset> OpenRecordset(const QString &source, QString *error) = 0;
    // The same rows for one walk from first to last (printing), holding only
    // the current one where the backend can; a snapshot where it cannot.
    virtual std::unique_ptr<Recordset> OpenForwardOnly(const QString &source, QString *error)
    {
        return OpenRecordset(source, error);
    }
    // Field names of a table or saved query in their order; reads no records
    // where the backend can help it. false with a German description on failure.
    virtual bool Fields(const QString &source, QStringList *names, QString *error);
    virtual void Close() {}
};

// Opens a database by its name (file or folder) and connect text ("dBASE III;", ";" for Access).
// nullptr with a German description on failure.
std::unique_ptr<Database> OpenDatabase(const QString &name, const QString &connect, QString *error);

// The database kinds in the order the link dialog lists them: the eleven
// desktop kinds, then "SQLite", "Text (CSV)" and "PostgreSQL".
QStringList databaseKinds();

// How the link dialog and the link treat a kind (by its name or connect text).
enum class KindGroup { None, Access, Dbase, Paradox, FoxPro, Excel, Sqlite, Csv, Postgres };
KindGroup kindGroup(const QString &kindOrConnect);
// File kinds keep the file (or server) in DbName and choose the table from a
// list; folder kinds keep the folder and take the file name as the table.
bool isFolderKind(KindGroup g);
// The file dialog's filter and default extension of a kind; empty for PostgreSQL.
QString fileFilter(KindGroup g);
QString defaultExtension(KindGroup g);

// Asks for a server password (PostgreSQL) when the password file has none.
// The GUI installs one; without it no password is asked. The password is
// used for one connection and kept nowhere.
using PasswordProvider = std::function<std::optional<QString>(const QString &server)>;
void setPasswordProvider(PasswordProvider provider);
std::optional<QString> askPassword(const QString &server);

// The text (a connection text, or a message that may quote one) with every
// password replaced by "***", whatever the form: key=value with spaces,
// semicolons or quotes, or a URI with user:password@ or ?password=.
QString maskSecrets(const QString &text);

// Tests may put a backend of their own in front of the real ones.
using BackendFactory = std::function<std::unique_ptr<Database>(const QString &name, QString *error)>;
void registerBackend(const QString &connect, BackendFactory factory);
void unregisterBackend(const QString &connect);

} // namespace dao
