// SPDX-License-Identifier: GPL-2.0-or-later
// Crafted database files, made small by generators: each table ends in its
// message (or opens) within bounded memory and processor time.
#include "dao_internal.h"
#include "dataaccess.h"
#include "labeldocument.h"
#include "labelfile.h"
#include "settings.h"

#include "common/resourceuse.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtEndian>
#include <QtTest>
#include <QElapsedTimer>
#include <QSqlDatabase>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A dBASE III table of fields character fields of width bytes each and records empty records.
QByteArray dbf(int fields, int width, int records)
{
    const int headerLength = 32 + 32 * fields + 1;
    const int recordLength = 1 + fields * width;
    QByteArray b(headerLength, '\0');
    uchar *d = reinterpret_cast<uchar *>(b.data());
    d[0] = 0x03;
    qToLittleEndian<quint32>(quint32(records), d + 4);
    qToLittleEndian<quint16>(quint16(headerLength), d + 8);
    qToLittleEndian<quint16>(quint16(recordLength), d + 10);
    for (int i = 0; i < fields; ++i) {
        uchar *f = d + 32 + 32 * i;
        const QByteArray name = "F" + QByteArray::number(i);
        memcpy(f, name.constData(), size_t(name.size()));
        f[11] = 'C';
        f[16] = uchar(width);
    }
    d[headerLength - 1] = 0x0D;
    b += QByteArray(qsizetype(recordLength) * records, ' ');
    return b;
}

// An Excel 2.1 worksheet with a number in column 0 of each of rows rows,
// and one more in the column far of the first row (or of every row: all).
QByteArray biff2(int rows, int far, bool all)
{
    QByteArray b;
    auto record = [&b](quint16 id, const QByteArray &body) {
        char h[4];
        qToLittleEndian<quint16>(id, h);
        qToLittleEndian<quint16>(quint16(body.size()), h + 2);
        b += QByteArray(h, 4) + body;
    };
    auto number = [&](int row, int col, double v) {
        QByteArray n(15, '\0');
        qToLittleEndian<quint16>(quint16(row), n.data());
        qToLittleEndian<quint16>(quint16(col), n.data() + 2);
        qToLittleEndian<double>(v, n.data() + 7);
        record(0x0003, n);
    };
    record(0x0009, QByteArray("\x02\x00\x10\x00", 4));
    for (int r = 0; r < rows; ++r) {
        number(r, 0, r);
        if (r == 0 || all)
            number(r, far, 7);
    }
    record(0x000A, {});
    return b;
}

} // namespace

class TestHostileData : public QObject {
    Q_OBJECT
    QTemporaryDir m_store;
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        SettingsStore::setFolder(m_store.path());
        limitAddressSpaceGb(3);
    }

    void tables_data()
    {
        QTest::addColumn<QString>("connect");
        QTest::addColumn<QString>("file"); // in the case's own folder
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("expected"); // part of the message; empty: the table opens
        QTest::addColumn<qint64>("records");

        // 164 KB that made 6 GB: fields of no bytes, many records.
        QTest::newRow("dBASE, 2000 fields of no bytes") << "dBASE III;" << "leer.dbf" << dbf(2000, 0, 100'000)
                                                        << "leer" << "beschädigt" << qint64(0);
        QTest::newRow("dBASE, more cells than a table holds") << "dBASE III;" << "breit.dbf" << dbf(2000, 1, 6'000)
                                                              << "breit" << "zu groß" << qint64(0);
        QTest::newRow("dBASE within the budget") << "dBASE III;" << "klein.dbf" << dbf(20, 1, 1'000) << "klein"
                                                 << "" << qint64(1'000);
        // One far cell once made every row as wide as the sheet.
        QTest::newRow("Excel, one far cell") << "Excel 3.0;" << "weit.xls" << biff2(30'000, 16'000, false)
                                             << "weit$" << "" << qint64(29'999);
        QTest::newRow("Excel, a far cell in every row") << "Excel 3.0;" << "voll.xls" << biff2(65'000, 16'383, true)
                                                        << "voll$" << "zu groß" << qint64(0);
        QTest::newRow("CSV of separators only") << "Text;" << "komma.csv"
                                                << QByteArray("a,b\r\n") + QByteArray(11'000'000, ',') << "komma"
                                                << "zu groß" << qint64(0);
    }

    void tables()
    {
        QFETCH(QString, connect);
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, table);
        QFETCH(QString, expected);
        QFETCH(qint64, records);

        const QString folder = m_dir.filePath(QString::number(m_case++));
        QVERIFY(QDir().mkpath(folder));
        {
            QFile f(folder + "/" + file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        content.clear();
        const bool inFolder = dao::isFolderKind(dao::kindGroup(connect));

        const qint64 cpuBefore = processorMs();
        QString error;
        auto db = dao::OpenDatabase(inFolder ? folder : folder + "/" + file, connect, &error);
        std::unique_ptr<dao::Recordset> rs;
        if (db)
            rs = db->OpenRecordset(table, &error);
        if (expected.isEmpty()) {
            QVERIFY2(rs, qPrintable(error));
            QCOMPARE(rs->RecordCount(), records);
            if (file == u"weit.xls") { // the far cell is there, in the first record
                rs->MoveFirst();
                QCOMPARE(rs->fieldNames().size(), 16'001);
                QVERIFY(rs->value(15'999).isNull());
                rs->MoveLast();
                QCOMPARE(rs->value(0).toInt(), 29'999);
            }
        } else {
            QVERIFY(!rs);
            QVERIFY2(error.contains(expected), qPrintable(error));
        }
        QVERIFY2(processorMs() - cpuBefore < 5000, qPrintable(QString::number(processorMs() - cpuBefore)));
        QVERIFY2(peakMemoryMb() < 800, qPrintable(QString::number(peakMemoryMb())));
    }

    // A linked database that cannot be opened says why.
    void cannotOpenSaysWhy_data()
    {
        QTest::addColumn<QString>("connect");
        QTest::addColumn<QString>("name"); // "@" stands for the case's folder
        QTest::addColumn<QString>("reason");
        QTest::newRow("Excel: a folder") << "Excel 5.0;" << "@" << "ist ein Ordner";
        QTest::newRow("SQLite: a folder") << "SQLite;" << "@" << "ist ein Ordner";
        QTest::newRow("Access: a folder") << ";" << "@" << "ist ein Ordner";
        QTest::newRow("Excel: missing") << "Excel 5.0;" << "@/fehlt.xls" << "ist nicht vorhanden";
        QTest::newRow("Excel: a device") << "Excel 5.0;" << "/dev/null" << "keine gewöhnliche Datei";
        QTest::newRow("dBASE: a file, not its folder") << "dBASE III;" << "@/tabelle.dbf" << "kein Ordner";
        QTest::newRow("dBASE: missing folder") << "dBASE III;" << "@/fehlt" << "nicht vorhanden";
    }

    void cannotOpenSaysWhy()
    {
        QFETCH(QString, connect);
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const QString folder = m_dir.filePath(QString::number(m_case++));
        QVERIFY(QDir().mkpath(folder));
        QFile table(folder + "/tabelle.dbf");
        QVERIFY(table.open(QIODevice::WriteOnly));
        table.write(dbf(2, 1, 1));
        table.close();
        name.replace("@", folder);
        QString error;
        QVERIFY(!dao::OpenDatabase(name, connect, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    // The children that isolate foreign readers: a limit fitting the file,
    // their error output kept short and out of ours, a short reason.
    void isolationChild_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("reason");
        QTest::newRow("warns 64 MB, then answers") << "warns" << true << "";
        QTest::newRow("warns, then crashes") << "crashes" << false << "Meldung der Bibliothek: Warnung 0";
        QTest::newRow("loops") << "loops" << false << "nach einer Sekunde abgebrochen";
    }

    void isolationChild()
    {
        QFETCH(QString, kind);
        QFETCH(bool, ok);
        QFETCH(QString, reason);
        QVERIFY(dao::detail::isolationTimeLimit(0) <= 10);
        QVERIFY(dao::detail::isolationTimeLimit(qint64(20) << 20) <= 10);
        QVERIFY(dao::detail::isolationTimeLimit(qint64(10) << 30) <= 60);

        // Our own error output goes to a file while the child runs.
        QTemporaryFile log;
        QVERIFY(log.open());
        const int saved = ::dup(STDERR_FILENO);
        ::dup2(log.handle(), STDERR_FILENO);
        if (kind == u"loops")
            dao::detail::setIsolationTimeLimit(1);
        QByteArray result;
        QString error;
        const bool ran = dao::detail::runIsolated([&kind]() -> QByteArray {
            const QByteArray line = QByteArray(1023, 'x') + '\n';
            for (int i = 0; i < (64 << 10); ++i) {
                if (i == 0 && ::write(STDERR_FILENO, "Warnung 0\n", 10) < 0)
                    break;
                if (::write(STDERR_FILENO, line.constData(), size_t(line.size())) < 0)
                    break;
            }
            if (kind == u"crashes")
                ::abort();
            if (kind == u"loops")
                for (volatile bool spin = true; spin;) {
                }
            return QByteArray("fertig");
        }, &result, &error);
        dao::detail::setIsolationTimeLimit(5);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        QCOMPARE(ran, ok);
        if (ok)
            QCOMPARE(result, QByteArray("fertig"));
        else
            QVERIFY2(error.contains(reason) && error.size() < 400, qPrintable(error));
        QCOMPARE(log.size(), qint64(0));
    }

    // A child that streams is held to the limit frame by frame: one that keeps
    // sending runs past it, one that stops sending is ended, and a reader that
    // stops early leaves no child behind.
    void isolationStream_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("take");   // frames the reader asks for
        QTest::addColumn<int>("frames"); // frames it gets
        QTest::addColumn<QString>("reason");
        QTest::newRow("2.4 s of frames, 1 s limit") << "steady" << 100 << 12 << "";
        QTest::newRow("stalls after a frame") << "stalls" << 100 << 1 << "kam einer Sekunde lang nicht voran";
        QTest::newRow("reader stops early") << "endless" << 3 << 3 << "";
    }

    void isolationStream()
    {
        QFETCH(QString, kind);
        QFETCH(int, take);
        QFETCH(int, frames);
        QFETCH(QString, reason);
        dao::detail::setIsolationTimeLimit(1);
        dao::detail::IsolatedStream child;
        QString error;
        QVERIFY(child.start([&kind](const dao::detail::IsolatedStream::Send &send) {
            for (int i = 0;; ++i) {
                if (kind == u"steady" && i == 12)
                    return;
                if (kind == u"stalls" && i == 1)
                    for (volatile bool spin = true; spin;) {
                    }
                if (!send(QByteArray::number(i)))
                    return;
                if (kind == u"steady")
                    ::usleep(200000);
            }
        }, 0, &error));
        const qint64 pid = child.pid();
        int got = 0;
        QByteArray frame;
        while (got < take && child.next(&frame, &error))
            QCOMPARE(frame, QByteArray::number(got++));
        child.stop();
        dao::detail::setIsolationTimeLimit(5);
        QCOMPARE(got, frames);
        if (reason.isEmpty())
            QVERIFY2(error.isEmpty(), qPrintable(error));
        else
            QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(!QFile::exists(QStringLiteral("/proc/%1").arg(pid))); // not even a zombie
    }

    // Compound files whose directory lies about its streams: a stream entry
    // whose start or length lies outside the file, a FAT in a circle.
    void workbookContainer_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("sound");
        const QString x = QStringLiteral(FIXTURES_DIR "/db/excel/");
        QTest::newRow("Excel 97") << x + "Formate.xls" << true;
        QTest::newRow("Excel 95") << x + "as3xls_BIFF5.xls" << true;
        QTest::newRow("Excel 95 labels") << x + "biff5-label-records.xls" << true;
        QTest::newRow("directory shifted by one byte") << QStringLiteral(FIXTURES_DIR "/../db/damaged/freexl_iconv.xls")
                                                       << false;
        QTest::newRow("FAT in a circle") << QStringLiteral(FIXTURES_DIR "/../db/damaged/ole_fat_loop.xls") << false;
    }

    void workbookContainer()
    {
        QFETCH(QString, file);
        QFETCH(bool, sound);
        // A sound one opens with its sheets; a damaged one opens with what is
        // whole or says what is wrong.
        QString error;
        auto db = dao::OpenDatabase(file, "Excel 5.0;", &error);
        QVERIFY2(db || !error.isEmpty(), qPrintable(file));
        if (sound)
            QVERIFY2(db && !db->TableDefs().isEmpty(), qPrintable(error));
    }

    // A password in a connection text, in any of its forms: refused, and not
    // in any message, not in the tool's output, not in its listing or dump.
    void passwordNeverShown_data()
    {
        QTest::addColumn<QString>("conn");
        QTest::newRow("key=value") << "host=127.0.0.1 port=1 password=geheim123 user=kasse";
        QTest::newRow("semicolons") << "host=127.0.0.1;port=1;password=geheim123;user=kasse";
        QTest::newRow("spaces and semicolons") << "host = 127.0.0.1 ; password = geheim123 ; user = kasse";
        QTest::newRow("quoted with a blank") << "host=127.0.0.1 password='geheim123 und mehr' user=kasse";
        QTest::newRow("double quotes") << "password=\"geheim123\" host=127.0.0.1";
        QTest::newRow("capitals") << "host=127.0.0.1 PASSWORD=geheim123";
        QTest::newRow("URI") << "postgresql://kasse:geheim123@127.0.0.1:1/adressen";
        QTest::newRow("URI parameter") << "postgres://kasse@127.0.0.1:1/adressen?sslmode=disable&password=geheim123";
        QTest::newRow("after a folder") << "/etiketten/host=127.0.0.1 password=geheim123";
        QTest::newRow("unclosed quote") << "host=127.0.0.1 password='geheim123";
        QTest::newRow("URI parameter, name percent-encoded") << "postgresql://kasse@127.0.0.1:1/adressen?pass%77ord=geheim123";
        QTest::newRow("URI parameter, all encoded")
            << "postgresql://127.0.0.1:1/adressen?user=kasse&%70%61%73%73%77%6F%72%64=geheim123";
        QTest::newRow("URI password percent-encoded") << "postgresql://kasse:geheim123%40x@127.0.0.1:1/adressen";
    }

    void passwordNeverShown()
    {
        QFETCH(QString, conn);
        QVERIFY(!dao::maskSecrets(conn).contains("geheim"));
        QString error;
        QVERIFY(!dao::OpenDatabase(conn, "PostgreSQL;", &error));
        QVERIFY2(!error.isEmpty() && !error.contains("geheim"), qPrintable(error));

        // The tools, run as a user would: everything they say, on either channel.
        const QString lbltool = QStringLiteral(BIN_DIR "/cli/lbltool");
        if (!QFile::exists(lbltool))
            QSKIP("lbltool is not built");
        LabelDocument doc;
        doc.link.DbType = "PostgreSQL;";
        doc.link.DbName = conn;
        doc.link.DbTable = "kunden";
        const QString folder = m_dir.filePath(QString::number(m_case++));
        QVERIFY(QDir().mkpath(folder + "/tmp"));
        const QString label = folder + "/kasse.LBL";
        QVERIFY(writeLabelFile(doc, label, &error));
        QByteArray all;
        for (const QStringList &args : {QStringList{"print", "--pdf", folder + "/aus.pdf", label + ":3"},
                                         QStringList{"dump", label},
                                         QStringList{"listing", "--pdf", folder + "/liste.pdf", label}}) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("HOME", folder);
            env.insert("XDG_CONFIG_HOME", folder + "/.config");
            env.insert("TMPDIR", folder + "/tmp");
            env.insert("QT_QPA_PLATFORM", "offscreen");
            env.insert("CUPS_SERVER", folder + "/kein-cups.sock");
            p.setProcessEnvironment(env);
            p.start(lbltool, args);
            QVERIFY(p.waitForFinished(60000));
            all += p.readAllStandardOutput() + p.readAllStandardError();
        }
        QVERIFY2(!all.isEmpty(), "the tools said nothing");
        QVERIFY2(!all.contains("geheim"), all.constData());
        for (const QString &pdf : {folder + "/liste.pdf", folder + "/aus.pdf"}) {
            QFile f(pdf);
            if (f.open(QIODevice::ReadOnly))
                QVERIFY(!f.readAll().contains("geheim"));
        }
    }

    // A server that takes the connection and never answers ends the wait
    // within the connect limit; one the user gave wins.
    void silentServerEndsTheWait()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QVERIFY(::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0);
        QVERIFY(::listen(fd, 8) == 0); // the kernel completes the handshake; nobody ever reads
        socklen_t len = sizeof a;
        QVERIFY(::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0);
        const QString conn = QStringLiteral("host=127.0.0.1 port=%1 dbname=x user=y sslmode=disable").arg(ntohs(a.sin_port));
        if (!QSqlDatabase::isDriverAvailable("QPSQL")) {
            ::close(fd);
            QSKIP("no PostgreSQL driver");
        }
        // Without a limit of its own the wait would never end (and the test with it).
        dao::detail::setServerTimeouts(1, 1);
        QString error;
        QVERIFY(!dao::OpenDatabase(conn, "PostgreSQL;", &error));
        QVERIFY2(error.contains("127.0.0.1"), qPrintable(error));
        // The user's longer limit is waited for in full: a lower bound only.
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!dao::OpenDatabase(conn + " connect_timeout=4", "PostgreSQL;", &error));
        QVERIFY2(clock.elapsed() >= 3500, qPrintable(QString::number(clock.elapsed())));
        dao::detail::setServerTimeouts(10, 30);
        ::close(fd);
    }

private:
    int m_case = 0;
};

QTEST_GUILESS_MAIN(TestHostileData)
#include "tst_hostiledata.moc"
