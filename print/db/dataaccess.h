#pragma once
// Our small data-access layer: databases, table and query definitions and
// snapshot recordsets, one backend per database kind chosen by the connect text.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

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

// A snapshot of rows; values are QVariant, a null QVariant is a Null field.
class Recordset {
public:
    Recordset(QStringList fields, QList<QVariantList> rows);
    virtual ~Recordset() = default;

    bool Eof() const { return m_pos >= m_rows.size() || m_rows.isEmpty(); }
    bool Bof() const { return m_pos < 0 || m_rows.isEmpty(); }
    void MoveFirst() { m_pos = 0; }
    void MoveLast() { m_pos = m_rows.size() - 1; }
    void MoveNext() { if (m_pos < m_rows.size()) ++m_pos; }
    qint64 RecordCount() const { return m_rows.size(); }
    const QStringList &fieldNames() const { return m_fields; }
    // Value of a field (name without regard to case) in the current record;
    // ok false when there is no such field or no current record.
    QVariant value(const QString &field, bool *ok = nullptr) const;
    void Close() { m_rows.clear(); m_pos = 0; }

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
    qint64 m_pos = 0;
};

class Database {
public:
    virtual ~Database() = default;
    virtual QList<TableDef> TableDefs() = 0;
    virtual QList<QueryDef> QueryDefs() { return {}; }
    // A table or saved query by name; nullptr with a German description on failure.
    virtual std::unique_ptr<Recordset> OpenRecordset(const QString &source, QString *error) = 0;
    virtual void Close() {}
};

// Opens a database by its name (file or folder) and connect text ("dBASE III;", ";" for Access).
// nullptr with a German description on failure.
std::unique_ptr<Database> OpenDatabase(const QString &name, const QString &connect, QString *error);

// The database kinds in the order the link dialog lists them.
QStringList databaseKinds();

// Tests may put a backend of their own in front of the real ones.
using BackendFactory = std::function<std::unique_ptr<Database>(const QString &name, QString *error)>;
void registerBackend(const QString &connect, BackendFactory factory);
void unregisterBackend(const QString &connect);

} // namespace dao
