// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// A PostgreSQL server of a test's or benchmark's own: a fresh cluster in a
// temporary folder, reached only on a socket there, owner "etiketten" without
// a password. As root it runs as "nobody" (the server refuses root). Stopped
// and removed with the object.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <unistd.h>

namespace support {

class PgServer {
public:
    PgServer() = default;
    PgServer(const PgServer &) = delete;
    PgServer &operator=(const PgServer &) = delete;
    ~PgServer()
    {
        if (m_up)
            run("pg_ctl", {"-D", m_dir + "/data", "-m", "immediate", "-w", "stop"});
        if (!m_dir.isEmpty())
            QDir(m_dir).removeRecursively();
    }

    // hba: the lines of pg_hba.conf, or empty for the cluster's own (trust).
    // serverOptions: more "-c name=value" settings. False when there is no
    // server to start here.
    bool start(const QString &name, const QByteArray &hba = {}, const QString &serverOptions = {})
    {
        for (const QString &b : {QStringLiteral("/usr/lib/postgresql/15/bin"), QStringLiteral("/usr/local/bin")})
            if (m_bin.isEmpty() && QFile::exists(b + "/initdb") && QFile::exists(b + "/pg_ctl"))
                m_bin = b;
        if (m_bin.isEmpty() || !QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
            return false;
        // Not below a private temporary folder: the server's user must reach it.
        m_dir = QDir::tempPath() + QStringLiteral("/%1-%2").arg(name).arg(QCoreApplication::applicationPid());
        QDir().mkpath(m_dir + "/sock");
        m_root = geteuid() == 0;
        if (m_root && QProcess::execute(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("nobody"), m_dir}) != 0)
            return false;
        if (!run("initdb", {"-D", m_dir + "/data", "-U", "etiketten", "-A", "trust", "-E", "UTF8", "--no-sync"}))
            return false;
        if (!hba.isEmpty()) {
            QFile f(m_dir + "/data/pg_hba.conf");
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(hba) != hba.size())
                return false;
        }
        m_up = run("pg_ctl", {"-D", m_dir + "/data", "-w", "-t", "60", "-l", m_dir + "/log", "-o",
                              "-c listen_addresses='' -k " + m_dir + "/sock " + serverOptions, "start"});
        return m_up;
    }

    bool up() const { return m_up; }
    QString folder() const { return m_dir; }
    QString socketFolder() const { return m_dir + "/sock"; }
    // A connection of the owner to the database "postgres", not yet opened.
    QSqlDatabase ownerConnection(const QString &connectionName) const
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        db.setHostName(socketFolder());
        db.setDatabaseName(QStringLiteral("postgres"));
        db.setUserName(QStringLiteral("etiketten"));
        return db;
    }

private:
    bool run(const QString &tool, QStringList args) const
    {
        QProcess p;
        if (m_root) {
            args.prepend(m_bin + "/" + tool);
            p.start(QStringLiteral("runuser"), QStringList{"-u", "nobody", "--"} + args);
        } else {
            p.start(m_bin + "/" + tool, args);
        }
        return p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QString m_bin, m_dir;
    bool m_root = false, m_up = false;
};

} // namespace support
