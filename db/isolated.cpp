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
int g_timeLimitSeconds = 120;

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
} // namespace

void setIsolationTimeLimit(int seconds) { g_timeLimitSeconds = qMax(1, seconds); }

bool runIsolated(const std::function<QByteArray()> &work, QByteArray *result, QString *error)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        *error = QStringLiteral("Der Lesevorgang konnte nicht gestartet werden: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        *error = QStringLiteral("Der Lesevorgang konnte nicht gestartet werden: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        // A crash here is the expected end of a bad file: no crash handler of the program.
        for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGXCPU})
            ::signal(sig, SIG_DFL);
        struct rlimit cpu {rlim_t(g_timeLimitSeconds), rlim_t(g_timeLimitSeconds + 1)};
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
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;
    char buf[65536];
    for (;;) {
        const qint64 left = qint64(g_timeLimitSeconds) * 1000 - clock.elapsed();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        struct pollfd p {fds[0], POLLIN, 0};
        const int r = ::poll(&p, 1, int(qMin<qint64>(left, 1000)));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            break;
        if (r == 0)
            continue;
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got.append(buf, n);
    }
    ::close(fds[0]);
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
    *error = timedOut ? QStringLiteral("Das Lesen der Datei wurde nach %1 Sekunden abgebrochen; sie ist vermutlich beschädigt.")
                            .arg(g_timeLimitSeconds)
                      : QStringLiteral("Die Datei ist beschädigt und kann nicht gelesen werden.");
    return false;
}

} // namespace dao::detail
