/*
 * Serves the hand-over socket with POSIX calls inside Qt's event loop: listen() binds a
 * nonblocking Unix stream socket, and a QSocketNotifier calls acceptPending whenever connections
 * wait. Each accepted descriptor goes through serve(), which checks the peer's user, wraps it in a
 * QLocalSocket kept in m_peers oldest first, and reads until the bytes equal reopenMessage or stop
 * being a prefix of it. drop() is the only way a peer leaves m_peers, and calls for a peer already
 * gone do nothing, so timeouts, disconnects, answers and evictions may all call it. One retry
 * timer serves both pauses in accepting and new tries at listening.
 */
#include "HandOverServer.h"

#include "core/base/Log.h"
#include "core/storage/FileSystem.h"

#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace pendril {

namespace {

// Waits after running out of descriptors with no peer to free; the first wait before listening
// anew, doubled after each failure up to the longest.
constexpr int outOfDescriptorsWaitMs = 200;
constexpr int firstRelistenMs = 1000;
constexpr int longestRelistenMs = 60'000;
constexpr int backlog = 64;

bool peerIsThisUser(int descriptor)
{
    // SO_PEERCRED reports the connecting process's credentials; a failed query counts the peer as
    // another user's.
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return false;
    }
    return credentials.uid == getuid();
}

} // namespace

HandOverServer::HandOverServer(QObject* parent)
    : QObject(parent)
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        // Still listening means the timer ended a pause for descriptors; otherwise the listener
        // was closed and this tries to listen anew.
        if (isListening()) {
            m_notifier->setEnabled(true);
            acceptPending();
        } else if (listen(m_path)) {
            m_relistenMs = 0;
        } else {
            // The wait doubles after each failed listen, 1000, 2000, 4000 and so on, up to 60000
            // ms.
            m_relistenMs = std::min(m_relistenMs * 2, longestRelistenMs);
            retryLater(m_relistenMs);
        }
    });
}

HandOverServer::~HandOverServer()
{
    stop();
}

void HandOverServer::stop()
{
    m_retry.stop();
    // The socket file is removed only while this server holds a listening descriptor.
    if (isListening()) {
        ::unlink(QFile::encodeName(m_path).constData());
    }
    closeListener();
    // Each drop() erases the front peer, so the loop ends.
    while (!m_peers.empty()) {
        drop(m_peers.front());
    }
}

bool HandOverServer::listen(const QString& path)
{
    // Closing first lets the retry timer call listen again without leaking the old descriptor.
    closeListener();
    m_path = path;
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the bytes and a terminating zero, hence >=; the zeroed address supplies
    // that zero.
    if (native.isEmpty() || static_cast<size_t>(native.size()) >= sizeof address.sun_path) {
        Log::line(QStringLiteral("cannot listen for other launches at ") + path +
                  QStringLiteral(": the path is too long for a socket"));
        return false;
    }
    std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()));

    // Nonblocking, so accept4 reports EAGAIN instead of stalling the event loop; CLOEXEC keeps the
    // descriptor out of programs this process starts.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        Log::line(QStringLiteral("cannot listen for other launches: ") + describeErrno(errno));
        return false;
    }
    // Whatever is there was left by a process that is gone.
    ::unlink(native.constData());
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // The folder is the user's alone, so no one else could reach the socket meanwhile.
    if (bound) {
        ::chmod(native.constData(), 0600);
    }
    if (!bound || ::listen(fd, backlog) != 0) {
        const int error = errno;
        ::close(fd);
        Log::line(QStringLiteral("cannot listen for other launches at ") + path +
                  QStringLiteral(": ") + describeErrno(error));
        return false;
    }
    m_fd = fd;
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &HandOverServer::acceptPending);
    return true;
}

void HandOverServer::closeListener()
{
    // The notifier goes before the descriptor is closed, so it never watches a closed or reused
    // number.
    m_notifier.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void HandOverServer::retryLater(int ms)
{
    m_retry.start(ms);
}

void HandOverServer::acceptPending()
{
    // Accepts until accept4 reports EAGAIN, so one notification drains every waiting connection.
    while (isListening()) {
        const int descriptor = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor >= 0) {
            serve(descriptor);
            continue;
        }
        const int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            return;
        }
        // Errors that concern only one connection or one interrupted call: try the next at once.
        if (error == EINTR || error == ECONNABORTED || error == EPROTO) {
            continue;
        }
        if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
            // Out of descriptors: the oldest peer's is the one to give back.
            if (!m_peers.empty()) {
                drop(m_peers.front());
                continue;
            }
            // With the notifier off, a still-readable socket cannot call this again before the
            // timer turns it back on.
            m_notifier->setEnabled(false);
            retryLater(outOfDescriptorsWaitMs);
            return;
        }
        Log::line(QStringLiteral("stopped listening for other launches (") + describeErrno(error) +
                  QStringLiteral("); listening anew"));
        // Any other error closes the listener; the timer then listens anew at m_path.
        closeListener();
        m_relistenMs = firstRelistenMs;
        retryLater(m_relistenMs);
        return;
    }
}

void HandOverServer::serve(int descriptor)
{
    if (!peerIsThisUser(descriptor)) {
        ::close(descriptor);
        return;
    }
    // Evicting before adding keeps at most maxPeers connections open.
    if (static_cast<int>(m_peers.size()) >= maxPeers) {
        drop(m_peers.front());
    }
    auto* peer = new QLocalSocket(this);
    if (!peer->setSocketDescriptor(descriptor, QLocalSocket::ConnectedState,
                                   QIODevice::ReadWrite)) {
        ::close(descriptor);
        delete peer;
        return;
    }
    m_peers.push_back(peer);
    auto received = std::make_shared<QByteArray>();
    connect(peer, &QLocalSocket::readyRead, this, [this, peer, received] {
        // Reads at most one byte past reopenMessage's length: with its 7 bytes and 3 received, up
        // to 5 are read, so a peer sending more ends with 8 bytes, matching neither test below,
        // and is dropped.
        received->append(peer->read(reopenMessage.size() + 1 - received->size()));
        if (*received == reopenMessage) {
            emit reopenRequested();
            // The launch waits for this before it leaves; the buffer of a new connection takes
            // these few bytes at once.
            peer->write(shownAnswer);
            peer->flush();
            drop(peer);
        } else if (!reopenMessage.startsWith(*received)) {
            drop(peer);
        }
    });
    connect(peer, &QLocalSocket::disconnected, this, [this, peer] { drop(peer); });
    // With the peer as context, the timer is cancelled once the peer is deleted.
    QTimer::singleShot(peerTimeoutMs, peer, [this, peer] { drop(peer); });
}

void HandOverServer::drop(QLocalSocket* peer)
{
    const auto found = std::find(m_peers.begin(), m_peers.end(), peer);
    if (found == m_peers.end()) {
        return;
    }
    m_peers.erase(found);
    // Its descriptor is free at once; the object goes once its signals are done.
    peer->disconnect(this);
    peer->abort();
    peer->deleteLater();
}

} // namespace pendril
