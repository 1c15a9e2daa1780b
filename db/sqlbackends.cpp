// SPDX-License-Identifier: GPL-2.0-or-later
// SQLite files and PostgreSQL servers through Qt SQL. Table names are taken
// only from the database's own catalogue and always quoted.
#include "dao_internal.h"
#include "messagetext.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/socket.h>

#ifdef HAVE_LIBPQ
#include <libpq-fe.h>
#endif

namespace dao::detail {
namespace {

int g_connectTimeoutSeconds = 10;
int g_silenceSeconds = 30;

// The socket of a server connection; -1 when there is none to watch.
int socketOf(const QSqlDatabase &db)
{
#ifdef HAVE_LIBPQ
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    // PGconn is libpq's name for struct pg_conn; the type name is either.
    if (h.isValid() && (qstrcmp(h.typeName(), "PGconn*") == 0 || qstrcmp(h.typeName(), "pg_conn*") == 0))
        if (PGconn *c = *static_cast<PGconn *const *>(h.constData()))
            return PQsocket(c);
#else
    Q_UNUSED(db);
#endif
    return -1;
}

// Watches a statement and its rows on a server connection. A server that
// keeps silent longer than the limit (stopped, or its machine gone without
// a word) has its socket shut, so the waiting call returns with an error
// instead of waiting for good. Each row is a sign of life.
class SilenceGuard {
public:
    SilenceGuard(const QSqlDatabase &db, bool server)
    {
        const int fd = server ? socketOf(db) : -1;
        if (fd < 0)
            return;
        alive();
        m_thread = std::thread([this, fd] {
            const qint64 limit = qint64(g_silenceSeconds) * 1000;
            std::unique_lock lock(m_mutex);
            while (!m_stop) {
                const qint64 left = m_idle ? limit : m_last.load() + limit - nowMs();
                if (left <= 0) {
                    // Marked first: the waiting call returns as soon as the socket is shut.
                    m_fired = true;
                    ::shutdown(fd, SHUT_RDWR);
                    return;
                }
                m_wake.wait_for(lock, std::chrono::milliseconds(left));
            }
        });
    }
    ~SilenceGuard()
    {
        if (!m_thread.joinable())
            return;
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    SilenceGuard(const SilenceGuard &) = delete;
    SilenceGuard &operator=(const SilenceGuard &) = delete;

    void alive()
    {
        m_last = nowMs();
        m_idle = false;
    }
    // Between the calls that wait for the server (a print job drawing labels): no limit.
    void idle() { m_idle = true; }
    // The message when the guard ended the connection, else the server's own.
    QString failure(const QString &own) const
    {
        if (!m_fired)
            return own;
        return QStringLiteral("Der Datenbankserver hat %1 Sekunden lang nicht geantwortet; die Verbindung wurde "
                              "getrennt.").arg(g_silenceSeconds);
    }

private:
    static qint64 nowMs()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::atomic<qint64> m_last{0};
    std::atomic<bool> m_fired{false};
    std::atomic<bool> m_idle{false};
    bool m_stop = false;
};

// The driver's English words in a German sentence naming the database.
QString sqlSaid(bool postgres, const QSqlError &e)
{
    return libraryError(postgres ? QStringLiteral("Der Datenbankserver (PostgreSQL)") : QStringLiteral("SQLite"),
                        e.text());
}

struct CatalogEntry {
    QString name;   // as offered to the user
    QString schema; // empty for SQLite
    QString table;
    bool system = false;
};

// Steps through a forward-only query: SQLite hands out one row at a time,
// the PostgreSQL driver receives the result row by row (single-row mode).
class SqlCursor : public RowCursor {
public:
    // liftTimeout: the statement limit we set at connecting is lifted for the
    // stream. A print run of a large table keeps its query open for as long as
    // the printing takes; the silence guard still catches a server that stops.
    SqlCursor(QSqlDatabase db, bool postgres, QString sql, bool liftTimeout = false)
        : m_db(std::move(db)), m_guard(std::make_unique<SilenceGuard>(m_db, postgres)), m_sql(std::move(sql)),
          m_liftTimeout(liftTimeout), m_pg(postgres)
    {
    }
    bool restart(QString *error) override { return restart(error, nullptr); }
    bool restart(QString *error, QSqlRecord *columns)
    {
        m_query = std::make_unique<QSqlQuery>(m_db);
        m_query->setForwardOnly(true);
        m_guard->alive();
        if (m_liftTimeout) {
            QSqlQuery set(m_db);
            if (!set.exec(QStringLiteral("SET statement_timeout = 0"))) {
                m_guard->idle();
                *error = m_guard->failure(sqlSaid(m_pg, set.lastError()));
                return false;
            }
        }
        const bool ok = m_query->exec(m_sql);
        m_guard->idle();
        if (!ok) {
            *error = m_guard->failure(sqlSaid(m_pg, m_query->lastError()));
            return false;
        }
        const QSqlRecord rec = m_query->record();
        m_columns = rec.count();
        if (columns)
            *columns = rec;
        return true;
    }
    bool next(QVariantList *row, QString *error) override
    {
        m_guard->alive();
        const bool ok = m_query->next();
        m_guard->idle();
        if (!ok) {
            if (m_query->lastError().isValid())
                *error = QStringLiteral("Die Datensätze sind nicht mehr lesbar: ") +
                         m_guard->failure(sqlSaid(m_pg, m_query->lastError()));
            return false;
        }
        row->resize(m_columns);
        for (int i = 0; i < m_columns; ++i) {
            const QVariant v = m_query->value(i);
            (*row)[i] = v.isNull() ? QVariant() : v;
        }
        return true;
    }

private:
    QSqlDatabase m_db;
    std::unique_ptr<SilenceGuard> m_guard;
    QString m_sql;
    std::unique_ptr<QSqlQuery> m_query;
    int m_columns = 0;
    bool m_liftTimeout = false;
    bool m_pg = false;
};

class SqlDatabase : public Database {
public:
    SqlDatabase(QString connection, bool postgres, bool ownTimeout = false)
        : m_conn(std::move(connection)), m_pg(postgres), m_ownTimeout(ownTimeout)
    {
    }
    ~SqlDatabase() override { Close(); }

    QList<TableDef> TableDefs() override
    {
        QList<TableDef> out;
        SilenceGuard guard(QSqlDatabase::database(m_conn, false), m_pg);
        for (const CatalogEntry &e : catalog(nullptr)) {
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
        SilenceGuard guard(QSqlDatabase::database(m_conn, false), m_pg);
        QString from;
        if (!run(q, source, QStringLiteral(" LIMIT 0"), error, &from)) {
            *error = guard.failure(*error);
            return false;
        }
        *names = columnNames(from, q.record(), error);
        return error->isEmpty();
    }

    std::unique_ptr<Recordset> OpenRecordset(const QString &source, QString *error) override
    {
        QSqlQuery q(QSqlDatabase::database(m_conn, false));
        q.setForwardOnly(true);
        SilenceGuard guard(QSqlDatabase::database(m_conn, false), m_pg);
        QString from;
        if (!run(q, source, QString(), error, &from)) {
            *error = guard.failure(*error);
            return nullptr;
        }
        const QStringList names = columnNames(from, q.record(), error);
        if (!error->isEmpty())
            return nullptr;
        QList<QVariantList> rows;
        TableBudget budget(source);
        while (q.next()) {
            guard.alive();
            QVariantList row;
            row.reserve(names.size());
            for (int i = 0; i < names.size(); ++i) {
                const QVariant v = q.value(i);
                row.append(v.isNull() ? QVariant() : v);
            }
            if (!budget.take(row, error))
                return nullptr;
            rows.append(std::move(row));
        }
        if (q.lastError().isValid()) {
            *error = guard.failure(sqlSaid(m_pg, q.lastError()));
            return nullptr;
        }
        return std::make_unique<Recordset>(names, std::move(rows));
    }

    std::unique_ptr<Recordset> OpenForwardOnly(const QString &source, QString *error) override
    {
        QSqlDatabase db = QSqlDatabase::database(m_conn, false);
        qint64 count = 0;
        QString from;
        {
            SilenceGuard guard(db, m_pg);
            from = fromClause(source, error);
            if (from.isEmpty()) {
                *error = guard.failure(*error);
                return nullptr;
            }
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SELECT count(*) FROM ") + from) || !q.next()) {
                *error = guard.failure(sqlSaid(m_pg, q.lastError()));
                return nullptr;
            }
            count = q.value(0).toLongLong();
        }
        auto cursor = std::make_unique<SqlCursor>(db, m_pg, QStringLiteral("SELECT * FROM ") + from, m_ownTimeout);
        QSqlRecord rec;
        if (!cursor->restart(error, &rec))
            return nullptr;
        const QStringList names = columnNames(from, rec, error);
        if (!error->isEmpty())
            return nullptr;
        return std::make_unique<Recordset>(names, std::move(cursor), count);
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
    // The tables and views; with error, false when the catalogue could not be read.
    QList<CatalogEntry> catalog(QString *error)
    {
        QList<CatalogEntry> out;
        QSqlQuery q(QSqlDatabase::database(m_conn, false));
        bool ok = false;
        if (m_pg) {
            ok = q.exec(QStringLiteral("SELECT table_schema, table_name FROM information_schema.tables "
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
            ok = q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') ORDER BY rowid"));
            while (q.next()) {
                CatalogEntry e;
                e.table = e.name = q.value(0).toString();
                e.system = e.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
                out.append(e);
            }
        }
        if (error && (!ok || q.lastError().isValid()))
            *error = q.lastError().text().trimmed().isEmpty()
                ? QStringLiteral("Die Liste der Tabellen ist nicht lesbar.")
                : sqlSaid(m_pg, q.lastError());
        return out;
    }

    // The quoted table (with its schema) the source names; empty with a German description.
    QString fromClause(const QString &source, QString *error)
    {
        QString catalogError;
        const QList<CatalogEntry> cat = catalog(&catalogError);
        if (!catalogError.isEmpty()) {
            *error = catalogError;
            return {};
        }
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
            return {};
        }
        QString from = quoteIdentifier(found->table);
        if (!found->schema.isEmpty())
            from = quoteIdentifier(found->schema) + QLatin1Char('.') + from;
        return from;
    }

    // The names of the columns a "SELECT * FROM from" gave, exactly as the table
    // has them. Qt's SQLite driver drops every '"' from a name (Na"me and Name
    // would both read as Name), so SQLite's own list is taken, column by column
    // as the select gives them; a list that does not fit is an error, never a guess.
    QStringList columnNames(const QString &from, const QSqlRecord &rec, QString *error)
    {
        error->clear();
        QStringList driver;
        for (int i = 0; i < rec.count(); ++i)
            driver.append(rec.fieldName(i));
        if (m_pg)
            return driver;
        QSqlQuery q(QSqlDatabase::database(m_conn, false));
        QStringList names;
        // table_xinfo also lists generated columns, which the select gives;
        // hidden columns of virtual tables (1) it does not give.
        if (q.exec(QStringLiteral("PRAGMA table_xinfo(%1)").arg(from))) {
            const int name = q.record().indexOf(QStringLiteral("name"));
            const int hidden = q.record().indexOf(QStringLiteral("hidden"));
            while (q.next())
                if (hidden < 0 || q.value(hidden).toInt() != 1)
                    names.append(q.value(name).toString());
        }
        bool fits = names.size() == driver.size();
        for (int i = 0; fits && i < names.size(); ++i)
            fits = QString(names[i]).remove(QLatin1Char('"')) == driver[i];
        if (fits)
            return names;
        *error = QStringLiteral("Die Spalten der Tabelle %1 lassen sich ihren Namen nicht sicher zuordnen; "
                                "sie wird nicht gelesen.").arg(from);
        return {};
    }

    bool run(QSqlQuery &q, const QString &source, const QString &tail, QString *error, QString *fromOut = nullptr)
    {
        const QString from = fromClause(source, error);
        if (from.isEmpty())
            return false;
        if (fromOut)
            *fromOut = from;
        if (!q.exec(QStringLiteral("SELECT * FROM ") + from + tail)) {
            *error = sqlSaid(m_pg, q.lastError());
            return false;
        }
        return true;
    }

    QString m_conn;
    bool m_pg;
    bool m_ownTimeout; // the statement limit is ours, not the user's
};

QString newConnectionName() { return QStringLiteral("dao-") + QUuid::createUuid().toString(QUuid::WithoutBraces); }

// "key=value key='a b'" as libpq writes it; also with ";" between the pairs,
// as connection texts of other programs have them.
bool parseKeyValues(const QString &text, QList<QPair<QString, QString>> *out)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto separator = [](QChar c) { return c.isSpace() || c == QLatin1Char(';'); };
    while (i < n) {
        while (i < n && separator(text.at(i)))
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
        if (i < n && (text.at(i) == QLatin1Char('\'') || text.at(i) == QLatin1Char('"'))) {
            const QChar quote = text.at(i++);
            bool closed = false;
            while (i < n) {
                const QChar c = text.at(i++);
                if (c == QLatin1Char('\\') && i < n)
                    value.append(text.at(i++));
                else if (c == quote) {
                    closed = true;
                    break;
                } else
                    value.append(c);
            }
            if (!closed)
                return false;
        } else {
            while (i < n && !separator(text.at(i)))
                value.append(text.at(i++));
        }
        if (key.isEmpty() || key.contains(QLatin1Char(' ')))
            return false;
        out->append({key, value});
    }
    return true;
}

// A connection URI (postgresql://user@host:port/dbname?key=value), also one
// a folder was put in front of by path resolution.
const QRegularExpression &uriPattern()
{
    static const QRegularExpression re(QStringLiteral("postgres(?:ql)?:/+(.*)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool parseUri(const QString &rest, QList<QPair<QString, QString>> *out)
{
    const QUrl url(QStringLiteral("postgresql://") + rest, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    // user:password@ (also with an empty password) before the host.
    const QString authority = rest.section(QLatin1Char('/'), 0, 0).section(QLatin1Char('?'), 0, 0);
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (!url.password().isEmpty() || (at >= 0 && authority.left(at).contains(QLatin1Char(':'))))
        out->append({QStringLiteral("password"), QString()});
    if (!url.userName().isEmpty())
        out->append({QStringLiteral("user"), url.userName()});
    if (!url.host().isEmpty())
        out->append({QStringLiteral("host"), url.host()});
    if (url.port() > 0)
        out->append({QStringLiteral("port"), QString::number(url.port())});
    const QString db = url.path().mid(1);
    if (!db.isEmpty())
        out->append({QStringLiteral("dbname"), db});
    for (const auto &[k, v] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        out->append({k.toLower(), v});
    return true;
}

bool parseConninfo(const QString &text, QList<QPair<QString, QString>> *out)
{
    const QRegularExpressionMatch uri = uriPattern().match(text);
    if (uri.hasMatch())
        return parseUri(uri.captured(1), out);
    return parseKeyValues(text, out);
}

bool isPasswordKey(const QString &key)
{
    // libpq's own key, and the spellings of other programs' connection texts.
    return key == QLatin1String("password") || key == QLatin1String("passwd") || key == QLatin1String("pwd")
        || key == QLatin1String("pass");
}

} // namespace

void setServerTimeouts(int connectSeconds, int silenceSeconds)
{
    g_connectTimeoutSeconds = qMax(1, connectSeconds);
    g_silenceSeconds = qMax(1, silenceSeconds);
}

std::unique_ptr<Database> openSqlite(const QString &file, QString *error)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        *error = QStringLiteral("Der SQLite-Treiber ist nicht installiert.");
        return nullptr;
    }
    const QFileInfo fi(file);
    if (!fi.isFile()) {
        *error = fileFailure(file);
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
                *error = withOriginal(QStringLiteral("Die Datei %1 ist keine SQLite-Datenbank.")
                                          .arg(quotedValue(fi.fileName())), q.lastError().text());
        } else {
            *error = sqlSaid(false, db.lastError());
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
    bool ownConnectTimeout = false, ownKeepalives = false, ownStatementTimeout = false;
    for (const auto &[key, value] : parts) {
        ownConnectTimeout = ownConnectTimeout || key == QLatin1String("connect_timeout");
        ownKeepalives = ownKeepalives || key.startsWith(QLatin1String("keepalives"));
        ownStatementTimeout = ownStatementTimeout || key == QLatin1String("options");
        if (isPasswordKey(key)) {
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
    // A server that stops answering ends the job within seconds, not never;
    // what the user wrote wins.
    if (!ownConnectTimeout)
        options.append(QStringLiteral("connect_timeout=%1").arg(g_connectTimeoutSeconds));
    if (!ownKeepalives)
        options.append(QStringLiteral("keepalives=1;keepalives_idle=5;keepalives_interval=2;keepalives_count=3"));
    // A frozen server still holds the socket open: the keep-alives then see
    // nothing wrong, so the statements have a limit of their own.
    if (!ownStatementTimeout)
        options.append(QStringLiteral("options='-c statement_timeout=%1'").arg(qint64(g_silenceSeconds) * 2000));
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
            *error = withOriginal(QStringLiteral("Keine Verbindung zu %1.").arg(quotedValue(server)),
                                  db.lastError().text());
            db.close();
        }
    }
    if (!ok) {
        QSqlDatabase::removeDatabase(conn);
        return nullptr;
    }
    return std::make_unique<SqlDatabase>(conn, true, !ownStatementTimeout);
}

} // namespace dao::detail

namespace dao {

QString maskSecrets(const QString &text)
{
    // user:password@ in a URI; key=value with the value quoted, or unquoted up
    // to the next blank (a ";" may be part of it: more is hidden, never less).
    static const QRegularExpression uri(QStringLiteral("(://[^/@\\s:]*:)[^@\\s]*@"));
    static const QRegularExpression pair(
        QStringLiteral("(\\b(?:password|passwd|pwd|pass)\\s*=\\s*)(?:'(?:[^'\\\\]|\\\\.)*'?|\"(?:[^\"\\\\]|\\\\.)*\"?|\\S*)"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    out.replace(uri, QStringLiteral("\\1***@"));
    out.replace(pair, QStringLiteral("\\1***"));
    // libpq decodes a URI's parameter names too: "?pass%77ord=" is a password.
    static const QRegularExpression param(QStringLiteral("([?&])([^=&\\s#]*)=([^&\\s#]*)"));
    static const QRegularExpression secretKey(QStringLiteral("^(?:password|passwd|pwd|pass)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (out.contains(QLatin1String("://"))) {
        QList<QRegularExpressionMatch> found;
        for (auto it = param.globalMatch(out); it.hasNext();)
            found.append(it.next());
        for (qsizetype i = found.size() - 1; i >= 0; --i) {
            const QRegularExpressionMatch &m = found[i];
            const QString key = QUrl::fromPercentEncoding(m.captured(2).toUtf8()).trimmed();
            if (secretKey.match(key).hasMatch())
                out.replace(m.capturedStart(3), m.capturedLength(3), QStringLiteral("***"));
        }
    }
    return out;
}

} // namespace dao
