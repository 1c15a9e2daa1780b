// SPDX-License-Identifier: GPL-2.0-or-later
// Every writer of the programs against hostile targets: devices, pipes,
// folders, links and the job's own inputs are never replaced; a link the user
// names is written through; standard output reports lost writes.
#include "labeldocument.h"
#include "labelfile.h"
#include "outputfile.h"
#include "settings.h"
#include "userprompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The build supplies these folders as string literals, which join with the text behind them at
// compile time. The programs are run as separate processes, so they must have been built before
// this test runs.
const QString kTool = QStringLiteral(BIN_DIR "/cli/lbltool");
const QString kPelmor = QStringLiteral(BIN_DIR "/iconconv/pelmor");
const QString kExamples = QStringLiteral(VELLORA_SOURCE_DIR "/examples");

// Outcome of one child process. The code is its exit status, -1 after a crash or -2 after a
// timeout; neither can be mistaken for the 0 and 2 that the tests expect.
struct Run {
    int code = -1;
    QByteArray out, err;
};

// Runs a program to its end with its configuration and data folders moved below home, so the
// user's own settings play no part. The callers pass a home they have not created. With stdoutFile
// set, the output goes to that file and out stays empty.
Run start(const QString &program, const QStringList &args, const QString &home, const QString &stdoutFile = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("CUPS_SERVER"), QStringLiteral("/nonexistent")); // no printer: PDF routes only
    p.setProcessEnvironment(env);
    if (!stdoutFile.isEmpty())
        p.setStandardOutputFile(stdoutFile);
    p.start(program, args);
    // A writer that opened a pipe would wait here for ever.
    if (!p.waitForFinished(30000)) {
        // The second wait collects the killed child before its QProcess object is destroyed.
        p.kill();
        p.waitForFinished();
        return {-2, {}, "timed out"};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// A file that cannot be opened gives the same empty result as an empty one, so callers compare
// with text that is not empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Identity of a directory entry. Replacing a file by renaming another over it changes the inode
// even when name and type stay the same, and rdev tells one device from another.
struct Node {
    bool exists = false;
    mode_t mode = 0;
    dev_t rdev = 0;
    ino_t ino = 0;
};

// lstat describes a link itself and not what it points to, which is how a test can tell a link
// written through from a link replaced. Anything that cannot be examined comes back with exists
// false.
Node lnode(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {true, st.st_mode, st.st_rdev, st.st_ino};
}

} // namespace

// Runs lbltool and pelmor as child processes, and calls the in-process writers directly, against
// outputs that must not be replaced or cannot take the data. The tests work in temporary folders
// of their own and judge by exit status, by the reason on standard error and by what lies on disk
// afterwards: status 0 means written, status 2 refused or failed. hostileTargets is the core,
// recording the target with lnode before the run and comparing it after.
class TestOutputs : public QObject {
    Q_OBJECT
    QTemporaryDir m_store;

    // What a hostile target is made of; the writers' own folder is dir.
    enum Kind { Fifo, Device, Folder, Socket, LinkToFile, Label, Picture };

    // false when this kind cannot be made here (the case is skipped).
    static bool make(Kind kind, const QString &dir, const QString &target)
    {
        // System calls take the path in the file system's byte encoding, not as a QString.
        const QByteArray t = QFile::encodeName(target);
        switch (kind) {
        case Fifo: return ::mkfifo(t.constData(), 0600) == 0;
        // The same device as /dev/null, in the test's own folder.
        case Device: return ::geteuid() == 0 && ::mknod(t.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
        case Folder: return QDir().mkdir(target);
        case Socket: {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un a{};
            a.sun_family = AF_UNIX;
            // sun_path is a short fixed array and must hold the terminating zero too, hence the
            // comparison with >=. A long temporary path makes this case be skipped.
            if (fd < 0 || size_t(t.size()) >= sizeof a.sun_path)
                return false;
            // The structure was zeroed, so the copied path is terminated without further work.
            std::memcpy(a.sun_path, t.constData(), size_t(t.size()));
            // Binding creates the socket's entry in the folder, and that entry stays after the
            // descriptor is closed.
            const bool ok = ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
            ::close(fd);
            return ok;
        }
        case LinkToFile: {
            // The link names this file without a folder, so it is resolved in the link's own
            // folder. Its content "alt" is what hostileTargets later expects to be gone.
            QFile f(dir + QStringLiteral("/ziel.dat"));
            // The comma expression closes the file inside the condition, so its content is on disk
            // before the link is made.
            return f.open(QIODevice::WriteOnly) && f.write("alt") == 3 && (f.close(), true)
                && QFile::link(QStringLiteral("ziel.dat"), target);
        }
        case Label:
        case Picture: return true; // the target is the input itself
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_store.isValid());
        // Concerns code called inside this process; the child programs get their folders through
        // the environment set in start().
        SettingsStore::setFolder(m_store.path());
    }

    // Each writer against each hostile target. %L is the label, %P its picture,
    // %O the target, %I the icon.
    void hostileTargets_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("kind");
        // Each entry pairs the program with its arguments, the placeholders still in them. pelmor
        // gets just the icon, because it derives the output name itself.
        const QStringList writers[][2] = {
            {{"lbltool"}, {"print", "--pdf", "%O", "%L"}},
            {{"lbltool"}, {"print", "--zpl", "%O", "%L"}},
            {{"lbltool"}, {"listing", "%L", "--pdf", "%O"}},
            {{"lbltool"}, {"calibrate", "--pdf", "%O"}},
            {{"lbltool"}, {"export-bmp", "%L", "%O"}},
            {{"lbltool"}, {"resave", "%L", "%O"}},
            {{"pelmor"}, {"%I"}},
        };
        const std::pair<Kind, const char *> kinds[] = {
            {Fifo, "FIFO"}, {Device, "device node"}, {Folder, "folder"}, {Socket, "socket"},
            {LinkToFile, "symlink to a file"}, {Label, "output is the label"}, {Picture, "output is its picture"}};
        // Seven writers times seven kinds make 49 combinations; pelmor and calibrate drop two
        // each, which leaves 45 rows.
        for (const auto &w : writers)
            for (const auto &[kind, name] : kinds) {
                QString cmd = w[0].first() == u"pelmor" ? QStringLiteral("pelmor") : w[1].first();
                // print occurs twice, so the option goes into the row's name to keep the two
                // apart.
                if (w[1].contains("--zpl"))
                    cmd += " --zpl";
                if (cmd == u"pelmor" && (kind == Picture || kind == LinkToFile))
                    continue; // an icon has no pictures; its bitmap's name is made (madeNamesFollowNoLink)
                if (cmd == u"calibrate" && (kind == Label || kind == Picture))
                    continue; // reads nothing
                // The kind travels as an int to match its declared column, and is cast back to
                // Kind before make() is called.
                QTest::addRow("%s: %s", qPrintable(cmd), name) << w[0].first() << w[1] << int(kind);
            }
    }
    void hostileTargets()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(int, kind);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The label's picture is copied beside it under its own name, so that the label finds it
        // there.
        const QString label = dir.filePath("regal.LBL"), picture = dir.filePath("kiste.bmp");
        QVERIFY(QFile::copy(kExamples + "/regal.LBL", label));
        QVERIFY(QFile::copy(kExamples + "/kiste.bmp", picture));
        const QString icon = dir.filePath("disk.ico");
        QVERIFY(QFile::copy(QStringLiteral(FIXTURES_DIR "/pictures/black_and_white.ico"), icon));

        // pelmor is given no output name: from disk.ico it makes disk.BMP, so the hostile object
        // has to wait under exactly that name.
        QString target = dir.filePath(program == u"pelmor" ? "disk.BMP" : "aus.dat");
        if (kind == Label)
            target = program == u"pelmor" ? icon : label;
        else if (kind == Picture)
            target = picture;
        else if (!make(Kind(kind), dir.path(), target))
            QSKIP("this kind of file cannot be made here");
        // Renaming the icon makes its name and the derived one coincide, so pelmor would be
        // writing over the input it has just read.
        if (kind == Label && program == u"pelmor") {
            // The bitmap name of "x.BMP" is itself.
            QVERIFY(QFile::rename(icon, dir.filePath("disk.BMP")));
            target = dir.filePath("disk.BMP");
        }
        // args is this row's own copy, so filling in the paths leaves the table unchanged.
        for (QString &a : args)
            a.replace("%L", label).replace("%P", picture).replace("%O", target)
                .replace("%I", program == u"pelmor" && kind == Label ? target : icon);

        // A label printer's port, a device or a pipe the user names, is written into as it is.
        const bool port = args.contains("--zpl") && (kind == Fifo || kind == Device);
        QProcess reader;
        if (port && kind == Fifo) {
            // Opening a pipe for writing blocks until somebody opens it for reading; cat is that
            // reader and also keeps what arrives.
            reader.start("cat", {target});
            QVERIFY(reader.waitForStarted());
        }

        const Node before = lnode(target);
        // isFile() is false for pipes, devices, sockets and folders, so they are not opened here;
        // reading an unattended pipe would block the test itself.
        const QByteArray contents = QFileInfo(target).isFile() ? readAll(target) : QByteArray();
        const Run r = start(program == u"pelmor" ? kPelmor : kTool, args, dir.filePath("home"));
        const Node after = lnode(target);

        if (port) {
            QVERIFY2(r.code == 0, r.err.constData());
            QVERIFY(after.exists && after.mode == before.mode && after.ino == before.ino && after.rdev == before.rdev);
            // cat ends once the tool has closed the pipe. ^XZ ends a label in ZPL, so a count of
            // one shows that a single label came through complete. What went into the device node
            // cannot be read back.
            if (kind == Fifo) {
                QVERIFY(reader.waitForFinished(30000));
                QCOMPARE(reader.readAllStandardOutput().count("^XZ"), 1);
            }
            return;
        }

        if (kind == LinkToFile) {
            // Written through the link, which stays.
            QVERIFY2(r.code == 0, r.err.constData());
            // The inode is that of the link, so an equal number shows that the link itself was not
            // deleted and made anew.
            QVERIFY(S_ISLNK(after.mode) && after.ino == before.ino);
            QVERIFY(readAll(dir.filePath("ziel.dat")) != "alt");
            return;
        }
        // From here on the target is one the writer has to refuse: a folder, a socket, one of the
        // job's inputs, or a pipe or device that is not a printer port.
        QVERIFY2(r.code == 2, qPrintable(QString::number(r.code) + ' ' + QString::fromUtf8(r.err)));
        QVERIFY(!r.err.trimmed().isEmpty());
        // The same node as before, untouched.
        QVERIFY(after.exists && after.mode == before.mode && after.ino == before.ino && after.rdev == before.rdev);
        // Contents were recorded just for regular files; for the others the unchanged node is the
        // whole check.
        if (!contents.isEmpty())
            QCOMPARE(readAll(target), contents);
        // Nothing half-written is left beside it.
        QCOMPARE(QDir(dir.path()).entryList({"*.part"}, QDir::Files | QDir::Hidden), QStringList());
    }

    // A full printer port says so, and stays the device it was (one like /dev/full,
    // in the test's own folder).
    void zplFullPort()
    {
        QTemporaryDir dir;
        const QString label = dir.filePath("regal.LBL"), port = dir.filePath("lp0");
        QVERIFY(QFile::copy(kExamples + "/regal.LBL", label));
        QVERIFY(QFile::copy(kExamples + "/kiste.bmp", dir.filePath("kiste.bmp")));
        // Writes to this device fail with "no space left", the error that the German text below
        // stands for. Making the node takes root, so other users skip the test.
        if (::geteuid() != 0 || ::mknod(QFile::encodeName(port).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
            QSKIP("no device node can be made here");
        const Node before = lnode(port);
        const Run r = start(kTool, {"print", "--zpl", port, label}, dir.filePath("home"));
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains("nicht genug Platz"), r.err.constData());
        const Node after = lnode(port);
        // A writer that put a regular file in the port's place would fail on S_ISCHR, and one that
        // made a new node on the inode.
        QVERIFY(after.exists && S_ISCHR(after.mode) && after.rdev == before.rdev && after.ino == before.ino);
    }

    // Names the program makes itself follow no link: pelmor's bitmap beside the icon.
    void madeNamesFollowNoLink()
    {
        QTemporaryDir dir;
        const QString icon = dir.filePath("disk.ico");
        QVERIFY(QFile::copy(QStringLiteral(FIXTURES_DIR "/pictures/black_and_white.ico"), icon));
        // The link will lead to this file. It holds six bytes that must survive both refusals
        // below.
        QFile victim(dir.filePath("fremd.txt"));
        QVERIFY(victim.open(QIODevice::WriteOnly) && victim.write("bleibt") == 6);
        victim.close();
        // disk.BMP is the name pelmor derives from disk.ico, so the link lies just where it is
        // going to write.
        QVERIFY(QFile::link(QStringLiteral("fremd.txt"), dir.filePath("disk.BMP")));
        const Run r = start(kPelmor, {icon}, dir.filePath("home"));
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains("Verknüpfung"), r.err.constData());
        QCOMPARE(readAll(dir.filePath("fremd.txt")), QByteArray("bleibt"));

        // The autosave's name too.
        LabelDocument doc;
        QString error;
        // The same path and document are saved twice and just the last argument differs: Made
        // refuses the link, Chosen writes through it and leaves it in place.
        QVERIFY(!writeLabelFile(doc, dir.filePath("disk.BMP"), &error, OutputName::Made));
        QVERIFY2(error.contains(QStringLiteral("Verknüpfung")), qPrintable(error));
        QCOMPARE(readAll(dir.filePath("fremd.txt")), QByteArray("bleibt"));
        QVERIFY(writeLabelFile(doc, dir.filePath("disk.BMP"), &error, OutputName::Chosen));
        QVERIFY(QFileInfo(dir.filePath("disk.BMP")).isSymLink());
        QVERIFY(readAll(dir.filePath("fremd.txt")) != "bleibt");
    }

    // A replacement keeps the old file's permissions.
    void replacementKeepsPermissions()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.dat");
        QVERIFY(writeOutputFile(path, "eins", nullptr));
        // Group read without read for others gives a pattern that can be recognised after the
        // second write.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QString error;
        QVERIFY2(writeOutputFile(path, "zwei", &error), qPrintable(error));
        QCOMPARE(readAll(path), QByteArray("zwei"));
        // Qt keeps one hexadecimal digit each for owner, current user, group and others, which
        // 0x7777 covers. The user bits are expected too because the test owns the file, so Qt
        // reports the owner's rights again for the current user.
        QCOMPARE(QFile::permissions(path) & 0x7777,
                 QFileDevice::Permissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadUser
                                          | QFile::WriteUser) & 0x7777);
    }

    // "-" is standard output; a lost write there is status 2 with a reason, for
    // every command that prints.
    void standardOutput_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("print --pdf -") << "lbltool" << QStringList{"print", "--pdf", "-", "%L"};
        QTest::newRow("export-bmp -") << "lbltool" << QStringList{"export-bmp", "%L", "-"};
        QTest::newRow("calibrate --pdf -") << "lbltool" << QStringList{"calibrate", "--pdf", "-"};
        QTest::newRow("dump") << "lbltool" << QStringList{"dump", "%L"};
        QTest::newRow("sheets") << "lbltool" << QStringList{"sheets"};
        QTest::newRow("help") << "lbltool" << QStringList{"--help"};
        QTest::newRow("version") << "lbltool" << QStringList{"--version"};
        QTest::newRow("pelmor") << "pelmor" << QStringList{"%I"};
        QTest::newRow("pelmor --help") << "pelmor" << QStringList{"--help"};
    }
    void standardOutput()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        const QString label = dir.filePath("regal.LBL");
        QVERIFY(QFile::copy(kExamples + "/regal.LBL", label));
        QVERIFY(QFile::copy(kExamples + "/kiste.bmp", dir.filePath("kiste.bmp")));
        QVERIFY(QFile::copy(QStringLiteral(FIXTURES_DIR "/pictures/black_and_white.ico"), dir.filePath("disk.ico")));
        for (QString &a : args)
            a.replace("%L", label).replace("%I", dir.filePath("disk.ico"));
        const QString exe = program == u"pelmor" ? kPelmor : kTool;

        // This first run shows that the command works with these arguments, so that the failure of
        // the second can be put down to its output.
        const Run ok = start(exe, args, dir.filePath("home"));
        QVERIFY2(ok.code == 0, ok.err.constData());
        // With "-" the file's own signature must come first; a message printed ahead of it would
        // spoil the data.
        if (args.contains("-"))
            QVERIFY(ok.out.startsWith("%PDF") || ok.out.startsWith("BM"));

        // The device is only the child's standard output, opened for it.
        const Run full = start(exe, args, dir.filePath("home"), QStringLiteral("/dev/full"));
        // /dev/full can be opened, but writes to it fail. Short texts such as the help may sit in
        // a buffer until the program ends, so the last flush has to be checked as well for status
        // 2 to come out.
        QCOMPARE(full.code, 2);
        QVERIFY2(full.err.contains("nicht genug Platz"), full.err.constData());
    }

    // A full disk: the save and the print say so and leave the old file as it was.
    void fullDisk()
    {
        if (::geteuid() != 0)
            QSKIP("mounting a small disk needs root");
        QTemporaryDir dir;
        const QString disk = dir.filePath("klein");
        QVERIFY(QDir().mkdir(disk));
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", disk}) != 0)
            QSKIP("no tmpfs can be mounted here");
        // Declared after dir, the guard runs before dir is destroyed, so the disk is unmounted
        // before its folder is removed. It also runs when a failed check returns early.
        const auto unmount = qScopeGuard([&] { QProcess::execute("umount", {disk}); });
        const QString old = disk + "/alt.dat";
        // Written while there is still room; this is the content that both failed writes must
        // leave alone.
        QVERIFY(writeOutputFile(old, "alt", nullptr));
        {
            QFile filler(disk + "/voll");
            // Unbuffered, each write reaches the disk at once and a shortage shows in its return
            // value.
            QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            const QByteArray block(4096, 'x');
            // At most sixteen blocks of 4096 bytes fit into 64 KiB, so the loop soon meets a short
            // or failed write and ends.
            while (filler.write(block) == block.size()) {
            }
        }
        LabelDocument doc;
        doc.NewElement(KindText);
        QString error;
        QVERIFY(!writeLabelFile(doc, old, &error));
        QVERIFY2(error.contains(QStringLiteral("nicht genug Platz")), qPrintable(error));
        // A writer that emptied the old file before it had stored the new data would have lost
        // "alt" here.
        QCOMPARE(readAll(old), QByteArray("alt"));

        // Inputs and home lie outside the small disk, so the output alone runs out of room.
        QVERIFY(QFile::copy(kExamples + "/regal.LBL", dir.filePath("regal.LBL")));
        QVERIFY(QFile::copy(kExamples + "/kiste.bmp", dir.filePath("kiste.bmp")));
        const Run r = start(kTool, {"print", "--pdf", old, dir.filePath("regal.LBL")}, dir.filePath("home"));
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains("nicht genug Platz"), r.err.constData());
        QCOMPARE(readAll(old), QByteArray("alt"));
        // The list comes sorted by name; a third entry would be a temporary file left behind by
        // one of the two writers.
        QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden), QStringList({"alt.dat", "voll"}));
    }

    // A write to a pipe nobody reads any more ends with status 2, not a signal.
    void closedPipe()
    {
        QTemporaryDir dir;
        const QString label = dir.filePath("regal.LBL");
        QVERIFY(QFile::copy(kExamples + "/regal.LBL", label));
        QVERIFY(QFile::copy(kExamples + "/kiste.bmp", dir.filePath("kiste.bmp")));
        QProcess p;
        // The shell takes the arguments after the script as $0, $1 and $2: the tool, the label and
        // the status file. Handing them over this way spares quoting paths inside the script. true
        // exits without reading, and a tool killed by SIGPIPE would leave 141, that is 128 plus
        // 13, in the status file.
        p.setProgram(QStringLiteral("/bin/sh"));
        // The tool's status comes out through a file: sh keeps only the last one of a pipe.
        p.setArguments({"-c", QStringLiteral("(\"$0\" print --pdf - \"$1\"; echo $? > \"$2\") | true"), kTool, label,
                        dir.filePath("status")});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir.filePath("home"));
        p.setProcessEnvironment(env);
        p.start();
        QVERIFY(p.waitForFinished(30000));
        // echo ends the status with a line break, which trimmed() removes.
        QCOMPARE(readAll(dir.filePath("status")).trimmed(), QByteArray("2"));
        QVERIFY2(p.readAllStandardError().contains("geschlossen"), "no reason given");
    }
};

// QProcess gets an application object, but no display is needed.
QTEST_GUILESS_MAIN(TestOutputs)
#include "tst_outputs.moc"
