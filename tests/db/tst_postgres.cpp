// SPDX-License-Identifier: GPL-2.0-or-later
// The PostgreSQL backend against a private server on a unix socket, started
// for this test where PostgreSQL's programs are installed (skipped otherwise).
#include "dao_internal.h"
#include "dataaccess.h"
#include "labeldocument.h"
#include "settings.h"
#include "support/pgserver.h"
#include "support/recordsets.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <unistd.h>

using namespace dao;
using support::compareForwardOnly;

class TestPostgres : public QObject {
    Q_OBJECT
    QTemporaryDir m_store;
    support::PgServer m_pg;
    bool m_pgUp = false;

    QString socketFolder() const { return m_pg.folder() + "/sock"; }
    QString connection(const char *user) const
    {
        return QStringLiteral("host='%1' dbname=postgres user=%2").arg(socketFolder(), QLatin1String(user));
    }

private slots:
    void initTestCase();
    void postgres();
    void postgresPasswordIsAskedFor();
    void postgresServerFrozenMidRead();
    void postgresServerGoneMidRead();
    void postgresLongReadOutlastsTheStatementLimit();
};

void TestPostgres::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    SettingsStore::setFolder(m_store.filePath("settings"));
    // One role signs in with a password, the owner without.
    m_pgUp = m_pg.start(QStringLiteral("dao-pg"), "local all kasse scram-sha-256\nlocal all all trust\n");
    if (!m_pgUp)
        return;
    QSqlDatabase db = m_pg.ownerConnection("pgmake");
    if (db.open()) {
        QSqlQuery q(db);
        q.exec("CREATE TABLE kunden (name text, ort text, plz integer)");
        q.exec(QString::fromUtf8("INSERT INTO kunden VALUES ('Jürgen', 'München', 80331), ('Grün', NULL, NULL)"));
        q.exec("CREATE ROLE kasse LOGIN PASSWORD 'Kennwort42'");
        q.exec("GRANT SELECT ON kunden TO kasse");
        q.exec("CREATE SCHEMA lager");
        q.exec("CREATE TABLE lager.regal (fach text)");
        db.close();
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("pgmake");
}

void TestPostgres::postgres()
{
    if (!m_pgUp)
        QSKIP("no PostgreSQL server could be started here");
    const QString conn = connection("etiketten");
    QString error;
    auto db = OpenDatabase(conn, "PostgreSQL;", &error);
    QVERIFY2(db, qPrintable(error));
    QStringList tables;
    for (const TableDef &t : db->TableDefs())
        tables.append(t.Name);
    QCOMPARE(tables, (QStringList{"kunden", "lager.regal"}));
    auto rs = db->OpenRecordset("kunden", &error);
    QVERIFY2(rs, qPrintable(error));
    QCOMPARE(rs->value("ort").toString(), QString::fromUtf8("München"));
    rs->MoveNext();
    QVERIFY(rs->value("ort").isNull());
    QVERIFY(db->OpenRecordset("lager.regal", &error));
    QVERIFY(!db->OpenRecordset("kunden; DROP TABLE kunden", &error));
    compareForwardOnly(*db, "kunden");
    compareForwardOnly(*db, "lager.regal");
    db->Close();

    // A connection text in a label file may come through path resolution.
    LabelDocument doc;
    doc.baseFolder = m_store.path();
    QVERIFY2(OpenDatabase(doc.resolvePath(conn), "PostgreSQL;", &error), qPrintable(error));
    // Further options keep their quoted values with spaces.
    QVERIFY2(OpenDatabase(conn + " application_name='Etiketten Druck' connect_timeout=5", "PostgreSQL;", &error),
             qPrintable(error));

    // The URI form, the socket folder as a parameter; ";" between pairs as other programs write them.
    QVERIFY2(OpenDatabase(QStringLiteral("postgresql://etiketten@/postgres?host=%1").arg(socketFolder()),
                          "PostgreSQL;", &error),
             qPrintable(error));
    // A port is no password.
    QVERIFY2(OpenDatabase(QStringLiteral("postgresql://:5432/postgres?host=%1&user=etiketten").arg(socketFolder()),
                          "PostgreSQL;", &error),
             qPrintable(error));
    QVERIFY2(OpenDatabase(QStringLiteral("host='%1'; dbname=postgres; user=etiketten").arg(socketFolder()),
                          "PostgreSQL;", &error),
             qPrintable(error));

    // A password in the connection text is refused and never repeated.
    QVERIFY(!OpenDatabase(conn + " password=geheim123", "PostgreSQL;", &error));
    QVERIFY(!error.contains("geheim123"));
    QVERIFY(!OpenDatabase("host='unclosed", "PostgreSQL;", &error));
}

void TestPostgres::postgresPasswordIsAskedFor()
{
    if (!m_pgUp)
        QSKIP("no PostgreSQL server could be started here");
    const QString conn = connection("kasse");
    QString error;
    // No one to ask: a clear failure.
    setPasswordProvider({});
    QVERIFY(!OpenDatabase(conn, "PostgreSQL;", &error));
    QVERIFY(!error.isEmpty());

    QStringList asked;
    setPasswordProvider([&](const QString &server) -> std::optional<QString> {
        asked.append(server);
        return asked.size() == 1 ? QStringLiteral("falsch") : QStringLiteral("Kennwort42");
    });
    QVERIFY(!OpenDatabase(conn, "PostgreSQL;", &error));
    QVERIFY(!error.contains("falsch"));
    auto db = OpenDatabase(conn, "PostgreSQL;", &error);
    QVERIFY2(db, qPrintable(error));
    QCOMPARE(asked.size(), 2);
    QVERIFY(asked.first().contains("kasse"));
    auto rs = db->OpenRecordset("kunden", &error);
    QVERIFY2(rs, qPrintable(error));
    QCOMPARE(rs->RecordCount(), qint64(2));
    setPasswordProvider({});
}

// A server process that stops answering (stopped, its machine gone) while
// the connection stays open: the read ends with the reason within the limit.
// The server process behind the backend's open connection.
static qint64 serverProcessOfOurConnection()
{
    qint64 backend = 0;
    for (const QString &name : QSqlDatabase::connectionNames())
        if (name.startsWith("dao-")) {
            QSqlQuery q(QSqlDatabase::database(name, false));
            if (q.exec("SELECT pg_backend_pid()") && q.next())
                backend = q.value(0).toLongLong();
        }
    return backend;
}

void TestPostgres::postgresServerFrozenMidRead()
{
    if (!m_pgUp)
        QSKIP("no PostgreSQL server could be started here");
    QString error;
    auto db = OpenDatabase(connection("etiketten"),
                           "PostgreSQL;", &error);
    QVERIFY2(db, qPrintable(error));
    const qint64 backend = serverProcessOfOurConnection();
    QVERIFY(backend > 0);
    detail::setServerTimeouts(2, 2);
    QVERIFY(::kill(pid_t(backend), SIGSTOP) == 0);
    auto rs = db->OpenRecordset("kunden", &error);
    ::kill(pid_t(backend), SIGCONT);
    detail::setServerTimeouts(10, 30);
    QVERIFY(!rs);
    QVERIFY2(error.contains("nicht geantwortet"), qPrintable(error));
    db->Close();
}

// The server ends the connection while the rows come: the read stops with a message.
void TestPostgres::postgresServerGoneMidRead()
{
    if (!m_pgUp)
        QSKIP("no PostgreSQL server could be started here");
    const QString conn = connection("etiketten");
    {
        QSqlDatabase admin = m_pg.ownerConnection("pgadmin");
        QVERIFY(admin.open());
        QVERIFY(QSqlQuery(admin).exec("CREATE TABLE viele AS SELECT g AS nr, repeat('x', 200) AS fuell "
                                      "FROM generate_series(1, 100000) g"));
        QString error;
        auto db = OpenDatabase(conn, "PostgreSQL;", &error);
        QVERIFY2(db, qPrintable(error));
        const qint64 backend = serverProcessOfOurConnection();
        QVERIFY(backend > 0);
        auto rs = db->OpenForwardOnly("viele", &error);
        QVERIFY2(rs, qPrintable(error));
        QCOMPARE(rs->RecordCount(), qint64(100000));
        rs->MoveNext();
        QCOMPARE(rs->value("nr").toLongLong(), qint64(2));
        QVERIFY(QSqlQuery(admin).exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend)));
        qint64 read = 2;
        while (!rs->Eof()) {
            rs->MoveNext();
            ++read;
        }
        QVERIFY(read < 100000);
        QVERIFY2(rs->failure().startsWith(QString::fromUtf8("Die Datensätze sind nicht mehr lesbar")), qPrintable(rs->failure()));
        rs->Close();
        db->Close();
        QSqlQuery(admin).exec("DROP TABLE viele");
        admin.close();
    }
    QSqlDatabase::removeDatabase("pgadmin");
}

// A print run takes as long as the printing: its query outlives the statement
// limit set at connecting (a stopped server is still caught by the silence).
void TestPostgres::postgresLongReadOutlastsTheStatementLimit()
{
    if (!m_pgUp)
        QSKIP("no PostgreSQL server could be started here");
    {
        QSqlDatabase admin = m_pg.ownerConnection("pgadmin");
        QVERIFY(admin.open());
        // More than the socket's buffers hold, so the server waits for us.
        QVERIFY(QSqlQuery(admin).exec("CREATE TABLE lang AS SELECT g AS nr, repeat('x', 200) AS fuell "
                                      "FROM generate_series(1, 100000) g"));
        detail::setServerTimeouts(10, 1); // a statement limit of 2 s
        QString error;
        auto db = OpenDatabase(connection("etiketten"),
                               "PostgreSQL;", &error);
        detail::setServerTimeouts(10, 30);
        QVERIFY2(db, qPrintable(error));
        auto rs = db->OpenForwardOnly("lang", &error);
        QVERIFY2(rs, qPrintable(error));
        QTest::qWait(3000); // the printer is slow
        qint64 read = 0;
        for (; !rs->Eof(); rs->MoveNext())
            ++read;
        QVERIFY2(rs->failure().isEmpty(), qPrintable(rs->failure()));
        QCOMPARE(read, qint64(100000));
        rs->Close();
        db->Close();

        // Without the limit, a server that stops mid-stream still ends the read.
        detail::setServerTimeouts(2, 2);
        db = OpenDatabase(connection("etiketten"),
                          "PostgreSQL;", &error);
        QVERIFY2(db, qPrintable(error));
        const qint64 backend = serverProcessOfOurConnection();
        rs = db->OpenForwardOnly("lang", &error);
        QVERIFY2(rs, qPrintable(error));
        QVERIFY(backend > 0 && ::kill(pid_t(backend), SIGSTOP) == 0);
        for (read = 0; !rs->Eof(); rs->MoveNext())
            ++read;
        ::kill(pid_t(backend), SIGCONT);
        detail::setServerTimeouts(10, 30);
        QVERIFY(read < 100000);
        QVERIFY2(rs->failure().contains("nicht geantwortet"), qPrintable(rs->failure()));
        rs->Close();
        db->Close();
        QSqlQuery(admin).exec("DROP TABLE lang");
        admin.close();
    }
    QSqlDatabase::removeDatabase("pgadmin");
}

QTEST_GUILESS_MAIN(TestPostgres)
#include "tst_postgres.moc"
