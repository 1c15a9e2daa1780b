// SPDX-License-Identifier: GPL-2.0-or-later
#include "outputfile.h"
#include "messagetext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes an output file so that a failed or cancelled job leaves the old one in place: the bytes
// go to a hidden temporary file beside the target, which commit() renames over it. Standard output
// and, where allowed, a device or named pipe are written directly, so bytes sent there cannot be
// taken back. The order is open(), then write() or the stream from device(), then commit();
// cancel(), which the destructor also calls, drops an unfinished file. check() refuses folders,
// other unsuitable targets and files that are among the inputs. The first system error on the
// descriptor is kept and becomes the German message.
QByteArray native(const QString &path) { return QFile::encodeName(path); }

// Follows symbolic links by hand, so a link to a name not there yet is
// followed too (the file is then made where the link points).
QString followLinks(const QString &path, QString *why)
{
    QString p = QFileInfo(path).absoluteFilePath();
    // The limit of 40 links ends a circle such as a to b and back to a.
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        // lstat() looks at the link itself, not at its target. A name that is not there ends the
        // search and is returned as the place for the new file.
        if (::lstat(native(p).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return p;
        QByteArray target(4096, '\0');
        const ssize_t n = ::readlink(native(p).constData(), target.data(), size_t(target.size()));
        // readlink() does not say when it cut the target, so a result that fills the buffer is
        // refused as possibly incomplete.
        if (n <= 0 || n >= target.size())
            break;
        target.truncate(n);
        const QString t = QFile::decodeName(target);
        // A relative target counts from the folder of the link: /a/b/x pointing to ../c/y gives
        // /a/c/y.
        p = QDir::cleanPath(QDir::isAbsolutePath(t) ? t : QFileInfo(p).absolutePath() + QLatin1Char('/') + t);
    }
    *why = QStringLiteral("Die symbolische Verknüpfung führt im Kreis oder zu tief.");
    return QString();
}

QString notRegularReason(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("Unter diesem Namen steht ein Ordner.");
    if (S_ISFIFO(mode))
        return QStringLiteral("Unter diesem Namen steht eine benannte Pipe (FIFO), keine gewöhnliche Datei.");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("Unter diesem Namen steht ein Gerät, keine gewöhnliche Datei.");
    if (S_ISSOCK(mode))
        return QStringLiteral("Unter diesem Namen steht ein Socket, keine gewöhnliche Datei.");
    return QStringLiteral("Das ist keine gewöhnliche Datei.");
}

// Compares device and inode, not names, so another spelling, a symbolic link or a hard link to the
// same file is found too. Inputs that are empty or cannot be examined are passed over.
QString inputClash(const struct stat &out, const QStringList &inputs)
{
    for (const QString &in : inputs) {
        struct stat st {};
        if (in.isEmpty() || ::stat(native(in).constData(), &st) != 0)
            continue;
        if (st.st_dev == out.st_dev && st.st_ino == out.st_ino)
            return QStringLiteral("Sie ist eine der Dateien, aus denen gelesen wird (%1), und wird nicht "
                                  "überschrieben.")
                .arg(QDir::toNativeSeparators(in));
    }
    return QString();
}

// Copies that a killed job left beside the target, named after its process.
void removeStaleParts(const QFileInfo &target)
{
    QDir dir = target.absoluteDir();
    const QString prefix = QLatin1Char('.') + target.fileName() + QLatin1Char('.');
    // Matched here, not by a name filter: a name may hold '[' or '*' itself.
    for (const QString &f : dir.entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden)) {
        if (!f.startsWith(prefix))
            continue;
        // For the target a.prn, ".a.prn.4711-00a1b2.part" leaves "4711-00a1b2.part", and the
        // digits before the first "-" or "." are the process number.
        const QStringView rest = QStringView(f).mid(prefix.size());
        bool ok = false;
        const qint64 pid = rest.left(rest.indexOf(QRegularExpression(QStringLiteral("[-.]")))).toLongLong(&ok);
        // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH says it is
        // gone; EPERM means it runs under another user, and its copy stays. The number must be
        // above 0, because kill() takes 0 and negative numbers for groups of processes.
        if (ok && pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            dir.remove(f);
    }
}

} // namespace

QString systemErrorText(int errnum)
{
    switch (errnum) {
    case ENOSPC:
    case EDQUOT: return QStringLiteral("Auf dem Datenträger ist nicht genug Platz.");
    case EACCES:
    case EPERM: return QStringLiteral("Es fehlt die Berechtigung zum Schreiben.");
    case EROFS: return QStringLiteral("Der Datenträger ist schreibgeschützt.");
    case EPIPE: return QStringLiteral("Der Empfänger der Ausgabe hat sie geschlossen.");
    case EIO: return QStringLiteral("Der Datenträger meldet einen Ein-/Ausgabefehler.");
    case ENAMETOOLONG: return QStringLiteral("Der Name ist zu lang.");
    case ENOENT: return QStringLiteral("Der Ordner ist nicht vorhanden.");
    case ENOTDIR: return QStringLiteral("Ein Teil des Pfades ist kein Ordner.");
    case EISDIR: return QStringLiteral("Unter diesem Namen steht ein Ordner.");
    case ETXTBSY:
    case EBUSY: return QStringLiteral("Die Datei wird gerade benutzt.");
    case EXDEV: return QStringLiteral("Die Datei liegt auf einem anderen Datenträger.");
    default: break;
    }
    return withOriginal(QStringLiteral("Das System meldet einen Fehler."), QString::fromLocal8Bit(std::strerror(errnum)));
}

// Writes straight to the descriptor, so the system's reason for a failed
// write is kept (Qt's buffer would report it late and in English).
class OutputFile::Device : public QIODevice {
public:
    // own says whether closeFd() closes the descriptor. Standard output is wrapped with false and
    // stays open for the rest of the process.
    Device(int fd, bool own) : m_fd(fd), m_own(own)
    {
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        // What an encoder that gives up without a write error leaves.
        setErrorString(QStringLiteral("Beim Schreiben ist ein Fehler aufgetreten."));
    }
    ~Device() override { closeFd(); }
    int failedErrno() const { return m_errno; }
    bool isSequential() const override { return true; }
    int fd() const { return m_fd; }
    // The descriptor is forgotten before it is closed, so the destructor's call after the one in
    // commit() does nothing. A failed close() is also kept in m_errno, which is where commit()
    // looks for it.
    bool closeFd()
    {
        const int fd = m_fd;
        m_fd = -1;
        if (fd < 0 || !m_own)
            return true;
        if (::close(fd) != 0 && m_errno == 0) {
            m_errno = errno;
            return false;
        }
        return true;
    }
    // The first error stays, as later ones are mostly its consequences.
    void setErrno(int e)
    {
        if (m_errno == 0)
            m_errno = e;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override
    {
        // After one failure every further write fails too, so no output goes on behind a gap.
        if (m_errno != 0 || m_fd < 0)
            return -1;
        qint64 done = 0;
        while (done < len) {
            // write() may take less than it was given, so the loop goes on from the last byte
            // taken. Pieces are at most 1 << 20 bytes: 3 MiB need at least three calls.
            const ssize_t n = ::write(m_fd, data + done, size_t(std::min<qint64>(len - done, 1 << 20)));
            // A signal came before any byte was written; the same piece is tried again.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A result of 0 sets no errno, so EIO takes its place and the loop cannot run
                // forever.
                m_errno = n < 0 ? errno : EIO;
                setErrorString(systemErrorText(m_errno));
                return -1;
            }
            done += n;
        }
        return done;
    }

private:
    int m_fd;
    bool m_own;
    int m_errno = 0;
};

OutputFile::OutputFile(const QString &path, OutputName name) : m_path(path), m_name(name) {}

OutputFile::~OutputFile() { cancel(); }

// Always returns false, so that callers can return its result directly, and never leaves the error
// text empty.
bool OutputFile::fail(const QString &why)
{
    m_error = why.isEmpty() ? QStringLiteral("Die Datei konnte nicht geschrieben werden.") : why;
    return false;
}

// The result is empty when the links cannot be resolved; open() runs check() first, which reports
// that case.
QString OutputFile::targetPath() const
{
    if (isStdout() || m_path.isEmpty())
        return m_path;
    QString why;
    return m_name == OutputName::Chosen ? followLinks(m_path, &why) : QFileInfo(m_path).absoluteFilePath();
}

// Returns the reason against the target, or an empty string when there is none. It creates
// nothing, and the disk may change afterwards, so commit() looks at the kind of file once more.
QString OutputFile::check() const
{
    if (m_path.isEmpty())
        return QStringLiteral("Es ist kein Dateiname angegeben.");
    struct stat st {};
    if (isStdout()) {
        if (::fstat(STDOUT_FILENO, &st) != 0)
            return QStringLiteral("Die Standardausgabe ist geschlossen.");
        // Output redirected into a regular file may hit one of the inputs, so that case is
        // compared as well; a terminal or pipe is let through.
        return S_ISREG(st.st_mode) ? inputClash(st, m_inputs) : QString();
    }
    QString final = QFileInfo(m_path).absoluteFilePath();
    if (::lstat(native(final).constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (m_name == OutputName::Made)
            return QStringLiteral("Unter diesem Namen steht eine symbolische Verknüpfung; ein vom Programm "
                                  "gebildeter Name folgt ihr nicht.");
        QString why;
        final = followLinks(final, &why);
        if (final.isEmpty())
            return why;
    }
    if (::stat(native(final).constData(), &st) == 0) {
        // A device or named pipe passes only when ports are allowed and the name was chosen, not
        // made by the program.
        const bool port = m_port && m_name == OutputName::Chosen && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
        if (!S_ISREG(st.st_mode) && !port)
            return notRegularReason(st.st_mode);
        const QString clash = inputClash(st, m_inputs);
        if (!clash.isEmpty())
            return clash;
        return QString();
    }
    // errno is still that of the failed stat(), so no other call may come in between. The two
    // codes let through mean that the file is not there, which is normal for a new one; then only
    // its folder has to exist.
    if (errno != ENOENT && errno != ENOTDIR)
        return systemErrorText(errno);
    const QString folder = QFileInfo(final).absolutePath();
    if (::stat(native(folder).constData(), &st) != 0)
        return QStringLiteral("Der Ordner %1 ist nicht vorhanden.").arg(QDir::toNativeSeparators(folder));
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("%1 ist kein Ordner.").arg(QDir::toNativeSeparators(folder));
    return QString();
}

bool OutputFile::open()
{
    // Opening again drops the unfinished file of the previous run first.
    cancel();
    m_error.clear();
    m_intoPort = false;
    const QString why = check();
    if (!why.isEmpty())
        return fail(why);
    if (isStdout()) {
        m_device = std::make_unique<Device>(STDOUT_FILENO, false);
        return true;
    }
    m_final = targetPath();
    const QFileInfo fi(m_final);
    struct stat old {};
    // old is used further down for the kind, owner and permissions of the existing file, and only
    // when exists is true.
    const bool exists = ::stat(native(m_final).constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return openPort(); // check() let only a port through
    removeStaleParts(fi);
    // Beside the target, so the rename stays on one disk; new names until one is free.
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // removeStaleParts() reads the process number from its place right after the target's
        // name, so both must keep to the same form.
        m_temp = fi.absolutePath() + QStringLiteral("/.%1.%2-%3.part")
                                         .arg(fi.fileName())
                                         .arg(QCoreApplication::applicationPid())
                                         .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
        // O_EXCL fails on a name already taken, even by a link, so no existing file is opened
        // here. Only that case is worth another name; other errors end the loop.
        fd = ::open(native(m_temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        // Saved at once, as the calls that follow may change errno.
        const int e = errno;
        m_temp.clear();
        return fail(systemErrorText(e));
    }
    // The owner is set before the permissions, because changing the owner can clear the set-user
    // and set-group bits.
    if (exists) {
        // The replacement keeps what the old file allowed and whose it was.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Not ours to give away: the permissions still hold.
        }
        (void)::fchmod(fd, old.st_mode & 07777);
    }
    m_device = std::make_unique<Device>(fd, true);
    return true;
}

// A pipe is opened without waiting for good: its reader (a program passing the
// labels on to a printer) gets a few seconds to open its end.
bool OutputFile::openPort()
{
    constexpr int kWaitForReaderMs = 10'000;
    int fd = -1;
    // waited counts the pauses in milliseconds, from 0 in steps of 50 to 10000: at most 201 tries
    // with 200 pauses between them.
    for (int waited = 0;; waited += 50) {
        // With O_NONBLOCK a named pipe without a reader fails with ENXIO instead of blocking, and
        // that is the only error worth waiting for. O_NOCTTY keeps a terminal from becoming the
        // controlling one.
        fd = ::open(native(m_final).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0 || errno != ENXIO || waited >= kWaitForReaderMs)
            break;
        ::usleep(50'000);
    }
    if (fd < 0) {
        const int e = errno;
        return fail(e == ENXIO ? QStringLiteral("Aus der benannten Pipe liest niemand; es wurde nichts geschrieben.")
                               : systemErrorText(e));
    }
    // Writes wait for the printer as it takes the data.
    const int flags = ::fcntl(fd, F_GETFL);
    // Left in non-blocking mode, a full pipe would answer EAGAIN, which writeData() takes for a
    // failure.
    if (flags >= 0)
        (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // Makes commit() leave out sync and rename. m_temp is empty on this path, so cancel() has
    // nothing to delete.
    m_intoPort = true;
    m_device = std::make_unique<Device>(fd, true);
    return true;
}

QIODevice *OutputFile::device() const { return m_device.get(); }

bool OutputFile::write(const QByteArray &bytes)
{
    // Keeps the reason of a failed open(); if there is none, fail() puts in its general text.
    if (!m_device)
        return fail(m_error);
    if (m_device->write(bytes) != bytes.size())
        return fail(systemErrorText(m_device->failedErrno() ? m_device->failedErrno() : EIO));
    return true;
}

// Syncs, closes and only then renames, so an error that shows up as late as fsync() or close()
// still leaves the old file in place.
bool OutputFile::commit()
{
    if (!m_device)
        return fail(m_error);
    Device &d = *m_device;
    // A device or pipe has nothing to sync (and says so with an error).
    if (!isStdout() && !m_intoPort && d.fd() >= 0 && ::fsync(d.fd()) != 0)
        d.setErrno(errno);
    d.closeFd();
    // Copied out before cancel() destroys the device that d refers to.
    const int e = d.failedErrno();
    if (e != 0) {
        cancel();
        return fail(systemErrorText(e));
    }
    m_device.reset();
    if (isStdout() || m_intoPort)
        return true;
    // Anything else put under the name meanwhile is not replaced either.
    struct stat st {};
    if (::lstat(native(m_final).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        cancel();
        return fail(notRegularReason(st.st_mode));
    }
    // rename() swaps the name in one step, so others see either the old file or the complete new
    // one.
    if (::rename(native(m_temp).constData(), native(m_final).constData()) != 0) {
        // cancel() calls unlink(), which may overwrite errno.
        const int re = errno;
        cancel();
        return fail(systemErrorText(re));
    }
    // The temporary name is gone after the rename; clearing it keeps the destructor from trying to
    // delete it.
    m_temp.clear();
    return true;
}

bool OutputFile::writeImage(const QImage &image, const char *format)
{
    if (!open())
        return false;
    if (!image.save(m_device.get(), format)) {
        // Fetched before cancel() destroys the device. It holds the system's reason or, when the
        // encoder gave up by itself, the text set in the constructor.
        const QString why = m_device->errorString();
        cancel();
        return fail(why);
    }
    return commit();
}

// May be called at any time and repeatedly, also after commit(), when both members are already
// empty.
void OutputFile::cancel()
{
    m_device.reset();
    if (!m_temp.isEmpty())
        ::unlink(native(m_temp).constData());
    m_temp.clear();
}

bool writeOutputFile(const QString &path, const QByteArray &bytes, QString *error, OutputName name,
                     const QStringList &inputs)
{
    OutputFile out(path, name);
    out.setInputs(inputs);
    // Stops at the first step that fails; the destructor of out then removes what was begun.
    if (out.open() && out.write(bytes) && out.commit()) {
        if (error)
            error->clear();
        return true;
    }
    if (error)
        *error = out.errorString();
    return false;
}

// Without this, writing to a pipe whose reader has gone would end the process; now write() fails
// with EPIPE, which has its own message.
void ignoreBrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

// Text printed through stdio may wait in its buffer until this flush, so only now is it known
// whether it arrived. ferror() also finds an earlier failure whose errno is lost; the general
// sentence serves for that. Returns status unchanged on success and 2 otherwise.
int finishStandardOutput(const char *program, int status)
{
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int e = errno;
    if (flushed && !std::ferror(stdout))
        return status;
    const QString why = e != 0 ? systemErrorText(e)
                               : QStringLiteral("Die Ausgabe wurde nicht vollständig geschrieben.");
    std::fprintf(stderr, "%s: Die Ausgabe konnte nicht geschrieben werden: %s\n", program, qUtf8Printable(why));
    return 2;
}
