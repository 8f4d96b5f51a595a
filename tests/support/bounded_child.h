#pragma once
// A piece of a test run in a child process whose memory may grow only so
// far: for readers that a damaged file once made allocate without end (a
// test run in the test's own process would take the machine's memory with
// it). The child's address space may grow `megabytes` past the test's, and
// the child is killed once it has run `seconds` (a reader looping for ever);
// what the body returns comes back as text.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <cerrno>
#include <csignal>
#include <exception>
#include <functional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gj::test {

struct BoundedRun {
    bool finished = false;  // the body returned what `said` holds
    QString said;
    QString how;            // how the child ended otherwise
};

inline BoundedRun runbounded(qint64 megabytes, const std::function<QString()>& body, int seconds = 120) {
    BoundedRun out;
    int fds[2];
    if (::pipe(fds) != 0) {
        out.how = QStringLiteral("no pipe");
        return out;
    }
    // The test's own size now: the child's limit is counted from it.
    qint64 pages = 0;
    {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (statm.open(QIODevice::ReadOnly)) pages = statm.readAll().split(' ').value(0).toLongLong();
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = rlim_t(pages * ::sysconf(_SC_PAGESIZE) + (megabytes << 20));
        ::setrlimit(RLIMIT_AS, &limit);
        QByteArray said;
        int code = 0;
        try {
            said = body().toUtf8();
        } catch (const std::exception& e) {
            said = QByteArray("exception: ") + e.what();
            code = 2;
        } catch (...) {
            said = "exception";
            code = 2;
        }
        for (qsizetype at = 0; at < said.size();) {
            const ssize_t n = ::write(fds[1], said.constData() + at, size_t(said.size() - at));
            if (n <= 0) break;
            at += n;
        }
        ::close(fds[1]);
        ::_exit(code);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        out.how = QStringLiteral("no child");
        return out;
    }
    QByteArray said;
    QElapsedTimer clock;
    clock.start();
    bool killed = false;
    for (;;) {
        const qint64 left = qint64(seconds) * 1000 - clock.elapsed();
        if (left <= 0) {
            ::kill(pid, SIGKILL);
            killed = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(qMin<qint64>(left, 1000)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        said.append(buf, n);
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    out.said = QString::fromUtf8(said);
    if (killed)
        out.how = QStringLiteral("still running after %1 s").arg(seconds);
    else if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        out.finished = true;
    else if (WIFEXITED(status))
        out.how = QStringLiteral("exit code %1: %2").arg(WEXITSTATUS(status)).arg(out.said);
    else
        out.how = QStringLiteral("ended by signal %1 (a read out of memory ends by SIGABRT, SIGTRAP or SIGSEGV)")
                      .arg(WIFSIGNALED(status) ? WTERMSIG(status) : -1);
    return out;
}

}  // namespace gj::test
