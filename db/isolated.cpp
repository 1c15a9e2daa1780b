// SPDX-License-Identifier: GPL-2.0-or-later
// Running a reader of a foreign library in a child process: a damaged file
// that makes the library crash, loop or eat memory costs the child, not the
// program. The child hands its result back through a pipe: one answer, or a
// stream of frames that the parent takes as it needs them.
#include "dao_internal.h"

#include "messagetext.h"
#include "outputfile.h"
#include "readbudget.h"

#include <QElapsedTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>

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
            return t;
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

bool IsolatedStream::start(const Work &work, qint64 inputBytes, QString *error)
{
    return startChild(work, inputBytes, false, error);
}

bool IsolatedStream::startChild(const Work &work, qint64 inputBytes, bool oneAnswer, QString *error)
{
    stop();
    m_limit = isolationTimeLimit(inputBytes);
    m_budgetLimited = false;
    // One answer comes out of the label's or job's time for slow readers; a
    // stream's limit is one of silence between frames, which a long job renews.
    if (const ReadBudget *budget = ReadBudget::current(); budget && oneAnswer) {
        if (budget->spent()) {
            *error = budget->overText();
            return false;
        }
        const int left = int(qMin<qint64>((budget->leftMs() + 999) / 1000, m_limit));
        m_budgetLimited = left < m_limit;
        m_limit = left;
    }
    m_frames = 0;
    m_got.clear();
    m_said.clear();
    int fds[2];
    int errFds[2];
    auto failed = [error] {
        *error = QStringLiteral("Der Lesevorgang konnte nicht gestartet werden: %1").arg(systemErrorText(errno));
        return false;
    };
    // Close-on-exec: a program the parent starts later must not hold our pipes.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return failed();
    if (::pipe2(errFds, O_CLOEXEC) != 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return failed();
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        const int why = errno;
        for (int fd : {fds[0], fds[1], errFds[0], errFds[1]})
            ::close(fd);
        errno = why;
        return failed();
    }
    if (pid == 0) {
        ::close(fds[0]);
        ::close(errFds[0]);
        ::dup2(errFds[1], STDERR_FILENO);
        ::close(errFds[1]);
        // A crash here is the expected end of a bad file: no crash handler of the program.
        for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGXCPU, SIGPIPE})
            ::signal(sig, SIG_DFL);
        // One answer must come within the limit; a stream is held to it frame by frame.
        if (oneAnswer) {
            struct rlimit cpu {rlim_t(m_limit), rlim_t(m_limit + 1)};
            setrlimit(RLIMIT_CPU, &cpu);
        }
#if !defined(DAO_UNDER_ASAN)
        // A damaged length must not take all memory of the machine.
        struct rlimit mem {rlim_t(4) << 30, rlim_t(4) << 30};
        setrlimit(RLIMIT_DATA, &mem);
#endif
        const int out = fds[1];
        bool ok = true;
        work([out, &ok](const QByteArray &frame) {
            const quint64 n = quint64(frame.size());
            ok = ok && writeAll(out, reinterpret_cast<const char *>(&n), sizeof n)
                && writeAll(out, frame.constData(), frame.size());
            return ok;
        });
        ::close(out);
        ::_exit(ok ? 0 : 3);
    }
    ::close(fds[1]);
    ::close(errFds[1]);
    m_pid = pid;
    m_out = fds[0];
    m_err = errFds[0];
    return true;
}

bool IsolatedStream::next(QByteArray *frame, QString *error)
{
    error->clear();
    if (m_pid <= 0)
        return false;
    QElapsedTimer clock;
    clock.start();
    char buf[65536];
    for (;;) {
        if (m_got.size() >= qsizetype(sizeof(quint64))) {
            quint64 n = 0;
            memcpy(&n, m_got.constData(), sizeof n);
            if (n <= quint64(m_got.size()) - sizeof n) {
                *frame = m_got.mid(sizeof n, qsizetype(n));
                m_got.remove(0, qsizetype(sizeof n + n));
                ++m_frames;
                return true;
            }
        }
        if (m_out < 0)
            return finish(false, error);
        const qint64 left = qint64(m_limit) * 1000 - clock.elapsed();
        if (left <= 0)
            return finish(true, error);
        struct pollfd p[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
        const int r = ::poll(p, m_err >= 0 ? 2 : 1, int(qMin<qint64>(left, 1000)));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return finish(false, error);
        for (int i = 0; i < 2; ++i) {
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            int &fd = i == 0 ? m_out : m_err;
            // Only as much as one frame needs: the rest waits in the pipe, not in our memory.
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ::close(fd);
                fd = -1;
                continue;
            }
            if (i == 0)
                m_got.append(buf, n);
            else if (m_said.size() < kKeptErrorBytes)
                m_said.append(buf, qMin<qsizetype>(n, kKeptErrorBytes - m_said.size()));
        }
    }
}

// The child's output has ended (or it kept silent too long): its error
// output to the end, then how it ended.
bool IsolatedStream::finish(bool timedOut, QString *error)
{
    QElapsedTimer clock;
    clock.start();
    char buf[65536];
    while (!timedOut && m_err >= 0) {
        const qint64 left = qint64(m_limit) * 1000 - clock.elapsed();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        struct pollfd p {m_err, POLLIN, 0};
        const int r = ::poll(&p, 1, int(qMin<qint64>(left, 1000)));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            break;
        if (r == 0)
            continue;
        const ssize_t n = ::read(m_err, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (m_said.size() < kKeptErrorBytes)
            m_said.append(buf, qMin<qsizetype>(n, kKeptErrorBytes - m_said.size()));
    }
    if (timedOut)
        ::kill(pid_t(m_pid), SIGKILL);
    int status = 0;
    while (::waitpid(pid_t(m_pid), &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = 0;
    for (int *fd : {&m_out, &m_err})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    if (!timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0 && m_got.isEmpty())
        return false; // ended well
    m_got.clear();
    QString why;
    const QString limit = m_limit == 1 ? QStringLiteral("einer Sekunde") : QStringLiteral("%1 Sekunden").arg(m_limit);
    const ReadBudget *budget = ReadBudget::current();
    const bool cpuOut = WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU;
    if ((timedOut || cpuOut) && m_budgetLimited && budget)
        why = budget->overText();
    else if (timedOut && m_frames > 0)
        why = QStringLiteral("Das Lesen der Datei kam %1 lang nicht voran und wurde abgebrochen; sie ist vermutlich "
                             "beschädigt.").arg(limit);
    else if (timedOut || cpuOut)
        why = QStringLiteral("Das Lesen der Datei wurde nach %1 abgebrochen; sie ist vermutlich beschädigt.").arg(limit);
    else if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGSEGV || WTERMSIG(status) == SIGBUS))
        why = QStringLiteral("Die Datei ist beschädigt und kann nicht gelesen werden (Speicherzugriffsfehler beim Lesen).");
    else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT)
        why = QStringLiteral("Die Datei ist beschädigt und kann nicht gelesen werden (das Lesen wurde abgebrochen).");
    else
        why = QStringLiteral("Die Datei ist beschädigt und kann nicht gelesen werden.");
    const QString line = firstLine(m_said);
    if (!line.isEmpty())
        why += QStringLiteral(" (Meldung der Bibliothek: %1)").arg(shortValue(line));
    *error = why;
    return false;
}

void IsolatedStream::stop()
{
    if (m_pid > 0) {
        ::kill(pid_t(m_pid), SIGKILL);
        while (::waitpid(pid_t(m_pid), nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    m_pid = 0;
    for (int *fd : {&m_out, &m_err})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    m_got.clear();
}

bool runIsolated(const std::function<QByteArray()> &work, QByteArray *result, QString *error, qint64 inputBytes)
{
    IsolatedStream child;
    if (!child.startChild([&work](const IsolatedStream::Send &send) { send(work()); }, inputBytes, true, error))
        return false;
    QByteArray answer;
    if (!child.next(&answer, error))
        return false;
    // Nothing may follow the answer, and the child must end well.
    QByteArray more;
    if (child.next(&more, error) || !error->isEmpty()) {
        if (error->isEmpty())
            *error = QStringLiteral("Die Datei ist beschädigt und kann nicht gelesen werden.");
        return false;
    }
    *result = std::move(answer);
    return true;
}

} // namespace dao::detail
