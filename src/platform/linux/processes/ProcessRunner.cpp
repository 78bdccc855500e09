#include "platform/ProcessRunner.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace pendril {

namespace {

using SteadyClock = std::chrono::steady_clock;

SteadyClock::duration seconds(double value)
{
    if (std::isnan(value) || value < 0) {
        value = 0;
    }
    // A day is longer than any wait here and keeps the conversion in range.
    value = std::min(value, 86400.0);
    return std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(value));
}

QString errorText(int code)
{
    return QString::fromStdString(std::generic_category().message(code));
}

// The read end of one output pipe and what came out of it.
struct Stream {
    int fd = -1;
    QByteArray bytes;
    bool keep = true;

    bool open() const { return fd >= 0; }
    void close()
    {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
    // Reads what is there without blocking; closes the stream at its end.
    void drain()
    {
        char buffer[65536];
        while (fd >= 0) {
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count > 0) {
                const qsizetype room = ProcessRunner::maxOutputBytes - bytes.size();
                if (keep && room > 0) {
                    bytes.append(buffer, std::min<qsizetype>(room, count));
                }
                continue;
            }
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;
            }
            close();
        }
    }
};

// Waits up to `wait` for output on the open streams and reads it.
void pump(Stream& out, Stream& err, SteadyClock::duration wait)
{
    pollfd fds[2];
    Stream* streams[2];
    nfds_t count = 0;
    for (Stream* stream : {&out, &err}) {
        if (stream->open()) {
            fds[count] = pollfd{stream->fd, POLLIN, 0};
            streams[count] = stream;
            ++count;
        }
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wait).count();
    const int timeout = static_cast<int>(std::clamp<long long>(ms, 0, 1000));
    if (count == 0) {
        ::usleep(static_cast<useconds_t>(timeout) * 1000);
        return;
    }
    if (::poll(fds, count, timeout) <= 0) {
        return;
    }
    for (nfds_t i = 0; i < count; ++i) {
        if (fds[i].revents != 0) {
            streams[i]->drain();
        }
    }
}

// The child's status once it has ended, without waiting; none while it runs.
std::optional<int> reap(pid_t pid, bool block)
{
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, block ? 0 : WNOHANG);
        if (done == pid) {
            return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
        }
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done < 0) {
            // Someone else reaped it: it has ended, its status is lost.
            return 255;
        }
        return std::nullopt;
    }
}

// Owns the spawn attributes so every path frees them.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;

    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

} // namespace

ProcessRunner::ProcessRunner(QString executable)
    : ProcessRunner(std::move(executable), Timing{})
{
}

ProcessRunner::ProcessRunner(QString executable, Timing timing)
    : m_executable(std::move(executable))
    , m_timing(timing)
{
}

ProcessResult ProcessRunner::run(const QStringList& arguments, double timeout,
                                 const std::atomic<bool>* cancel) const
{
    ProcessResult result;
    const auto launchFailed = [&result](const QString& why) {
        result.outcome = ProcessResult::Outcome::launchFailed;
        result.launchError = why;
        return result;
    };

    // A NUL would silently cut an argument short.
    std::vector<std::string> argumentBytes{QFile::encodeName(m_executable).toStdString()};
    for (const QString& argument : arguments) {
        if (argument.contains(QChar(0))) {
            return launchFailed(QStringLiteral("An argument holds a NUL character."));
        }
        argumentBytes.push_back(QFile::encodeName(argument).toStdString());
    }
    if (m_executable.isEmpty() || m_executable.contains(QChar(0))) {
        return launchFailed(errorText(ENOENT));
    }
    std::vector<char*> argv;
    for (std::string& argument : argumentBytes) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    int outPipe[2];
    int errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0) {
        return launchFailed(errorText(errno));
    }
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        const int code = errno;
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return launchFailed(errorText(code));
    }

    pid_t pid = 0;
    int spawnError = 0;
    {
        SpawnSetup setup;
        posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&setup.actions, outPipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&setup.actions, errPipe[1], STDERR_FILENO);
        // Its own process group, so a stop reaches whatever the child started; default signal
        // handling and an empty mask, whatever this process ignores or blocks.
        sigset_t all;
        sigset_t none;
        sigfillset(&all);
        sigemptyset(&none);
        posix_spawnattr_setpgroup(&setup.attributes, 0);
        posix_spawnattr_setsigdefault(&setup.attributes, &all);
        posix_spawnattr_setsigmask(&setup.attributes, &none);
        posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                                        POSIX_SPAWN_SETSIGMASK);
        const QByteArray path = QFile::encodeName(m_executable);
        spawnError = ::posix_spawn(&pid, path.constData(), &setup.actions, &setup.attributes,
                                   argv.data(), environ);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    Stream out;
    Stream err;
    out.fd = outPipe[0];
    err.fd = errPipe[0];
    ::fcntl(out.fd, F_SETFL, O_NONBLOCK);
    ::fcntl(err.fd, F_SETFL, O_NONBLOCK);
    if (spawnError != 0) {
        out.close();
        err.close();
        return launchFailed(errorText(spawnError));
    }

    const auto poll = seconds(m_timing.pollInterval);
    const auto deadline = SteadyClock::now() + seconds(timeout);
    const auto cancelled = [cancel] { return cancel != nullptr && cancel->load(); };

    std::optional<int> status;
    while (!(status = reap(pid, false))) {
        const auto now = SteadyClock::now();
        if (now >= deadline || cancelled()) {
            break;
        }
        pump(out, err, std::min(poll, deadline - now));
    }

    if (!status) {
        // Past the deadline: stop the whole group, then make sure of it.
        out.keep = err.keep = false;
        ::kill(-pid, SIGTERM);
        const auto killAt = SteadyClock::now() + seconds(m_timing.terminateGrace);
        while (!(status = reap(pid, false)) && SteadyClock::now() < killAt) {
            pump(out, err, std::min(poll, killAt - SteadyClock::now()));
        }
        ::kill(-pid, SIGKILL);
        if (!status) {
            reap(pid, true);
        }
        out.close();
        err.close();
        result.outcome = ProcessResult::Outcome::timedOut;
        return result;
    }

    // The child has ended; read to the end of its output, which something it left running may
    // still hold open: that is stopped at the deadline.
    while (out.open() || err.open()) {
        const auto now = SteadyClock::now();
        if (now >= deadline || cancelled()) {
            ::kill(-pid, SIGKILL);
            break;
        }
        pump(out, err, std::min(poll, deadline - now));
    }
    out.close();
    err.close();
    result.outcome = ProcessResult::Outcome::exited;
    result.exitStatus = *status;
    result.standardOutput = std::move(out.bytes);
    result.standardError = std::move(err.bytes);
    return result;
}

} // namespace pendril
