// SQLite files and PostgreSQL servers through Qt SQL. Table names are taken
// only from the database's own catalogue and always quoted.
#include "dao_internal.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace dao::detail {
namespace {

struct CatalogEntry {
    QString name;   // as offered to the user
    QString schema; // empty for SQLite
    QString table;
    bool system = false;
};

class SqlDatabase : public Database {
public:
    SqlDatabase(QString connection, bool postgres) : m_conn(std::move(connection)), m_pg(postgres) {}
    ~SqlDatabase() override { Close(); }

    QList<TableDef> TableDefs() override
    {
        QList<TableDef> out;
        for (const CatalogEntry &e : catalog()) {
            TableDef td;
            td.Name = e.name;
            td.Attributes = e.system ? dbSystemObject : 0;
            out.append(td);
        }
        return out;
    }

    bool Fields(const QString &source, QStringList *names, QString *error) override
    {
        QSqlQuery q(QSqlDatabase::database(m_conn, false));
        if (!run(q, source, QStringLiteral(" LIMIT 0"), error))
            return false;
        names->clear();
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            names->append(rec.fieldName(i));
        return true;
    }

    std::unique_ptr<Recordset> OpenRecordset(const QString &source, QString *error) override
    {
        QSqlQuery q(QSqlDatabase::database(m_conn, false));
        q.setForwardOnly(true);
        if (!run(q, source, QString(), error))
            return nullptr;
        const QSqlRecord rec = q.record();
        QStringList names;
        for (int i = 0; i < rec.count(); ++i)
            names.append(rec.fieldName(i));
        QList<QVariantList> rows;
        while (q.next()) {
            QVariantList row;
            row.reserve(names.size());
            for (int i = 0; i < names.size(); ++i) {
                const QVariant v = q.value(i);
                row.append(v.isNull() ? QVariant() : v);
            }
            rows.append(std::move(row));
        }
        if (q.lastError().isValid()) {
            *error = q.lastError().text();
            return nullptr;
        }
        return std::make_unique<Recordset>(names, std::move(rows));
    }

    void Close() override
    {
        if (m_conn.isEmpty())
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(m_conn, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_conn);
        m_conn.clear();
    }

private:
    QList<CatalogEntry> catalog()
    {
        QList<CatalogEntry> out;
        QSqlQuery q(QSqlDatabase::database(m_conn, false));
        if (m_pg) {
            q.exec(QStringLiteral("SELECT table_schema, table_name FROM information_schema.tables "
                                  "WHERE table_schema NOT IN ('pg_catalog', 'information_schema') "
                                  "ORDER BY table_schema <> 'public', table_schema, table_name"));
            while (q.next()) {
                CatalogEntry e;
                e.schema = q.value(0).toString();
                e.table = q.value(1).toString();
                e.name = e.schema == QLatin1String("public") ? e.table : e.schema + QLatin1Char('.') + e.table;
                out.append(e);
            }
        } else {
            q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') ORDER BY rowid"));
            while (q.next()) {
                CatalogEntry e;
                e.table = e.name = q.value(0).toString();
                e.system = e.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
                out.append(e);
            }
        }
        return out;
    }

    bool run(QSqlQuery &q, const QString &source, const QString &tail, QString *error)
    {
        const QList<CatalogEntry> cat = catalog();
        const CatalogEntry *found = nullptr;
        for (const CatalogEntry &e : cat)
            if (e.name == source)
                found = &e;
        if (!found)
            for (const CatalogEntry &e : cat)
                if (e.name.compare(source, Qt::CaseInsensitive) == 0)
                    found = &e;
        if (!found) {
            *error = QStringLiteral("Die Tabelle \"%1\" ist in der Datenbank nicht vorhanden.").arg(source);
            return false;
        }
        QString from = quoteIdentifier(found->table);
        if (!found->schema.isEmpty())
            from = quoteIdentifier(found->schema) + QLatin1Char('.') + from;
        if (!q.exec(QStringLiteral("SELECT * FROM ") + from + tail)) {
            *error = q.lastError().text();
            return false;
        }
        return true;
    }

    QString m_conn;
    bool m_pg;
};

QString newConnectionName() { return QStringLiteral("dao-") + QUuid::createUuid().toString(QUuid::WithoutBraces); }

// "key=value key='a b'" as libpq writes it.
bool parseConninfo(const QString &text, QList<QPair<QString, QString>> *out)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && text.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        const qsizetype eq = text.indexOf(QLatin1Char('='), i);
        if (eq < 0)
            return false;
        QString key = text.mid(i, eq - i).trimmed().toLower();
        // A folder put in front by path resolution is no part of a key.
        if (out->isEmpty() && key.contains(QLatin1Char('/')))
            key = key.section(QLatin1Char('/'), -1);
        i = eq + 1;
        while (i < n && text.at(i).isSpace())
            ++i;
        QString value;
        if (i < n && text.at(i) == QLatin1Char('\'')) {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = text.at(i++);
                if (c == QLatin1Char('\\') && i < n)
                    value.append(text.at(i++));
                else if (c == QLatin1Char('\'')) {
                    closed = true;
                    break;
                } else
                    value.append(c);
            }
            if (!closed)
                return false;
        } else {
            while (i < n && !text.at(i).isSpace())
                value.append(text.at(i++));
        }
        if (key.isEmpty())
            return false;
        out->append({key, value});
    }
    return true;
}

} // namespace

std::unique_ptr<Database> openSqlite(const QString &file, QString *error)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        *error = QStringLiteral("Der SQLite-Treiber ist nicht installiert.");
        return nullptr;
    }
    const QFileInfo fi(file);
    if (!fi.isFile()) {
        *error = QStringLiteral("Die Datei \"%1\" ist nicht vorhanden.").arg(file);
        return nullptr;
    }
    const QString conn = newConnectionName();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        db.setDatabaseName(fi.absoluteFilePath());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            // Opening succeeds on any file; the first read tells whether it is a database.
            QSqlQuery q(db);
            ok = q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
            if (!ok)
                *error = QStringLiteral("Die Datei \"%1\" ist keine SQLite-Datenbank: %2")
                             .arg(fi.fileName(), q.lastError().text());
        } else {
            *error = db.lastError().text();
        }
        if (!ok)
            db.close();
    }
    if (!ok) {
        QSqlDatabase::removeDatabase(conn);
        return nullptr;
    }
    return std::make_unique<SqlDatabase>(conn, false);
}

std::unique_ptr<Database> openPostgres(const QString &conninfo, QString *error)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        *error = QStringLiteral("Der PostgreSQL-Treiber ist nicht installiert.");
        return nullptr;
    }
    QList<QPair<QString, QString>> parts;
    if (!parseConninfo(conninfo, &parts)) {
        *error = QStringLiteral("Die Verbindungsangabe ist nicht lesbar; erwartet wird zum Beispiel "
                                "\"host=server dbname=adressen user=name\".");
        return nullptr;
    }
    QString host, dbname, user, server;
    int port = -1;
    QStringList options;
    for (const auto &[key, value] : parts) {
        if (key == QLatin1String("password")) {
            // Never from a label file: the password file or the user gives it.
            *error = QStringLiteral("Ein Kennwort gehört nicht in die Verbindungsangabe; "
                                    "es wird der Kennwortdatei (~/.pgpass) entnommen oder erfragt.");
            return nullptr;
        }
        if (key == QLatin1String("host"))
            host = value;
        else if (key == QLatin1String("dbname"))
            dbname = value;
        else if (key == QLatin1String("user"))
            user = value;
        else if (key == QLatin1String("port"))
            port = value.toInt();
        else if (value.contains(QLatin1Char(';')))
            continue; // would split the driver's option list
        else // quoted again, so a value with spaces stays one value
            options.append(key + QLatin1String("='")
                           + QString(value).replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                                 .replace(QLatin1Char('\''), QLatin1String("\\'"))
                           + QLatin1Char('\''));
    }
    server = (user.isEmpty() ? QString() : user + QLatin1Char('@')) + (host.isEmpty() ? QStringLiteral("localhost") : host)
        + (dbname.isEmpty() ? QString() : QLatin1Char('/') + dbname);
    const QString conn = newConnectionName();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), conn);
        db.setHostName(host);
        db.setDatabaseName(dbname);
        db.setUserName(user);
        if (port > 0)
            db.setPort(port);
        db.setConnectOptions(options.join(QLatin1Char(';')));
        ok = db.open();
        if (!ok && db.lastError().text().contains(QLatin1String("password"), Qt::CaseInsensitive)) {
            if (const auto pw = askPassword(server)) {
                ok = db.open(user, *pw);
            }
        }
        if (ok) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SET default_transaction_read_only = on"));
        } else {
            *error = QStringLiteral("Keine Verbindung zu %1: %2").arg(server, db.lastError().text());
            db.close();
        }
    }
    if (!ok) {
        QSqlDatabase::removeDatabase(conn);
        return nullptr;
    }
    return std::make_unique<SqlDatabase>(conn, true);
}

} // namespace dao::detail
