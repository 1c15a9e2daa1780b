// Running a reader of a foreign library in a child process: a damaged file
// that makes the library crash, loop or eat memory costs the child, not the
// program. The child hands its result back through a pipe.
#include "dao_internal.h"

#include <QElapsedTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// AddressSanitizer maps its shadow memory far beyond any data limit.
#if defined(__SANITIZE_ADDRESS__)
#define DAO_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DAO_UNDER_ASAN 1
#endif
#endif

namespace dao::detail {
namespace {
int g_fixedLimitSeconds = 0; // 0: by the size of the file

// What of the child's error output is kept for the message; the rest (a
// damaged file can make a library warn gigabytes) is read and dropped.
constexpr qsizetype kKeptErrorBytes = 4096;

bool writeAll(int fd, const char *data, qint64 len)
{
    while (len > 0) {
        const ssize_t n = ::write(fd, data, size_t(qMin<qint64>(len, 1 << 20)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        len -= n;
    }
    return true;
}

// The first line of what the library said, short enough for a message.
QString firstLine(const QByteArray &err)
{
    for (const QByteArray &l : err.split('\n')) {
        const QString t = QString::fromLocal8Bit(l).trimmed();
        if (!t.isEmpty())
            return t.size() > 120 ? t.left(120) + QStringLiteral("…") : t;
    }
    return QString();
}
} // namespace

void setIsolationTimeLimit(int seconds) { g_fixedLimitSeconds = qMax(1, seconds); }

int isolationTimeLimit(qint64 inputBytes)
{
    if (g_fixedLimitSeconds > 0)
        return g_fixedLimitSeconds;
    // Sound files are read at many MB a second; a loop in a damaged one must
    // not keep the user waiting for minutes.
    return int(qBound(qint64(5), 3 + inputBytes / (4 << 20), qint64(60)));
}

bool runIsolated(const std::function<QByteArray()> &work, QByteArray *result, QString *error, qint64 inputBytes)
{
    const int limit = isolationTimeLimit(inputBytes);
    int fds[2];
    int errFds[2];
    if (::pipe(fds) != 0) {
        *error = QStringLiteral("Der Lesevorgang konnte nicht gestartet werden: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    if (::pipe(errFds) != 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        *error = QStringLiteral("Der Lesevorgang konnte nicht gestartet werden: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        for (int fd : {fds[0], fds[1], errFds[0], errFds[1]})
            ::close(fd);
        *error = QStringLiteral("Der Lesevorgang konnte nicht gestartet werden: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        ::close(errFds[0]);
        ::dup2(errFds[1], STDERR_FILENO);
        ::close(errFds[1]);
        // A crash here is the expected end of a bad file: no crash handler of the program.
        for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGXCPU})
            ::signal(sig, SIG_DFL);
        struct rlimit cpu {rlim_t(limit), rlim_t(limit + 1)};
        setrlimit(RLIMIT_CPU, &cpu);
#if !defined(DAO_UNDER_ASAN)
        // A damaged length must not take all memory of the machine.
        struct rlimit mem {rlim_t(4) << 30, rlim_t(4) << 30};
        setrlimit(RLIMIT_DATA, &mem);
#endif
        const QByteArray out = work();
        const quint64 n = quint64(out.size());
        const bool ok = writeAll(fds[1], reinterpret_cast<const char *>(&n), sizeof n)
            && writeAll(fds[1], out.constData(), out.size());
        ::close(fds[1]);
        ::_exit(ok ? 0 : 3);
    }
    ::close(fds[1]);
    ::close(errFds[1]);
    QByteArray got;
    QByteArray said;
    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;
    bool outOpen = true, errOpen = true;
    char buf[65536];
    while (outOpen || errOpen) {
        const qint64 left = qint64(limit) * 1000 - clock.elapsed();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        struct pollfd p[2] = {{outOpen ? fds[0] : -1, POLLIN, 0}, {errOpen ? errFds[0] : -1, POLLIN, 0}};
        const int r = ::poll(p, 2, int(qMin<qint64>(left, 1000)));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            break;
        for (int i = 0; i < 2; ++i) {
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::read(p[i].fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                (i == 0 ? outOpen : errOpen) = false;
                continue;
            }
            if (i == 0)
                got.append(buf, n);
            else if (said.size() < kKeptErrorBytes)
                said.append(buf, qMin<qsizetype>(n, kKeptErrorBytes - said.size()));
        }
    }
    ::close(fds[0]);
    ::close(errFds[0]);
    if (timedOut)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    quint64 n = 0;
    if (!timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0 && got.size() >= qsizetype(sizeof n)) {
        memcpy(&n, got.constData(), sizeof n);
        if (n == quint64(got.size()) - sizeof n) {
            *result = got.mid(sizeof n);
            return true;
        }
    }
    QString why;
    if (timedOut || (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU))
        why = QStringLiteral("Das Lesen der Datei wurde nach %1 abgebrochen; sie ist vermutlich beschädigt.")
                  .arg(limit == 1 ? QStringLiteral("einer Sekunde") : QStringLiteral("%1 Sekunden").arg(limit));
    else if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGSEGV || WTERMSIG(status) == SIGBUS))
        why = QStringLiteral("Die Datei ist beschädigt und kann nicht gelesen werden (Speicherzugriffsfehler beim Lesen).");
    else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT)
        why = QStringLiteral("Die Datei ist beschädigt und kann nicht gelesen werden (das Lesen wurde abgebrochen).");
    else
        why = QStringLiteral("Die Datei ist beschädigt und kann nicht gelesen werden.");
    const QString line = firstLine(said);
    if (!line.isEmpty())
        why += QStringLiteral(" Meldung der Bibliothek: %1").arg(line);
    *error = why;
    return false;
}

} // namespace dao::detail
