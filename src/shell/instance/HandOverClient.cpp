#include "HandOverClient.h"

#include "core/base/Descriptor.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace pendril {

namespace {

// Waits until `fd` is ready for `events` or the wait is over; interrupted waits go on.
bool waitFor(int fd, short events, QDeadlineTimer deadline)
{
    pollfd entry{fd, events, 0};
    for (;;) {
        const int ms = int(std::clamp<qint64>(deadline.remainingTime(), 0, 60'000));
        const int ready = ::poll(&entry, 1, ms);
        if (ready > 0) {
            return true;
        }
        if (ready == 0 || errno != EINTR || deadline.hasExpired()) {
            return false;
        }
    }
}

} // namespace

std::optional<sockaddr_un> HandOverClient::address(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un result{};
    result.sun_family = AF_UNIX;
    if (native.isEmpty() || static_cast<size_t>(native.size()) >= sizeof result.sun_path) {
        return std::nullopt;
    }
    std::memcpy(result.sun_path, native.constData(), static_cast<size_t>(native.size()));
    return result;
}

bool HandOverClient::ask(const QString& path, const QByteArray& message, const QByteArray& answer,
                         QDeadlineTimer deadline, int connectWaitMs)
{
    const std::optional<sockaddr_un> to = address(path);
    if (!to) {
        return false;
    }
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) {
        return false;
    }
    // A listener whose backlog is full makes the connection wait. A local socket never connects
    // in the background: without blocking it fails at once (EAGAIN) and stays unconnected, so
    // the wait is a blocking connect bounded by the send timeout.
    const QDeadlineTimer connectDeadline =
        deadline.isForever()
            ? QDeadlineTimer(connectWaitMs)
            : QDeadlineTimer(std::min<qint64>(connectWaitMs, deadline.remainingTime()));
    for (;;) {
        const qint64 waitMs = connectDeadline.remainingTime();
        if (waitMs <= 0) {
            return false;
        }
        const timeval limit{static_cast<time_t>(waitMs / 1000),
                            static_cast<suseconds_t>(waitMs % 1000 * 1000)};
        if (::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) != 0) {
            return false;
        }
        if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*to), sizeof *to) == 0) {
            break;
        }
        // Interrupted by a signal: the connection was not made; try again within the wait.
        if (errno != EINTR) {
            return false;
        }
    }
    const int flags = ::fcntl(socket.get(), F_GETFL);
    if (flags < 0 || ::fcntl(socket.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
        return false;
    }
    for (qsizetype sent = 0; sent < message.size();) {
        const ssize_t wrote = ::send(socket.get(), message.constData() + sent,
                                     size_t(message.size() - sent), MSG_NOSIGNAL);
        if (wrote > 0) {
            sent += wrote;
        } else if (wrote < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else if (!waitFor(socket.get(), POLLOUT, deadline)) {
            return false;
        }
    }
    // Only the holder's answer says the request was taken: a holder that stopped listening (it
    // is quitting) closes the connection unanswered.
    QByteArray heard;
    while (heard.size() < answer.size()) {
        char buffer[16];
        const ssize_t got = ::recv(
            socket.get(), buffer, std::min(sizeof buffer, size_t(answer.size() - heard.size())), 0);
        if (got > 0) {
            heard.append(buffer, got);
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            return false;
        } else if (!waitFor(socket.get(), POLLIN, deadline)) {
            return false;
        }
    }
    return heard == answer;
}

} // namespace pendril
