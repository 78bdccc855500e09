#include "HandOverServer.h"

#include "core/base/Log.h"
#include "core/storage/FileSystem.h"
#include "platform/MemoryTrim.h"
#include "shell/instance/HandOverClient.h"

#include <QFile>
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
// How long a flood must have been over before its memory is handed back.
constexpr int trimAfterQuietMs = 2000;

bool peerIsThisUser(int descriptor)
{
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
        if (isListening()) {
            m_notifier->setEnabled(true);
            acceptPending();
        } else if (listen(m_path)) {
            m_relistenMs = 0;
        } else {
            m_relistenMs = std::min(m_relistenMs * 2, longestRelistenMs);
            retryLater(m_relistenMs);
        }
    });
    m_expiry.setSingleShot(true);
    connect(&m_expiry, &QTimer::timeout, this, &HandOverServer::expire);
    m_trim.setSingleShot(true);
    m_trim.setInterval(trimAfterQuietMs);
    connect(&m_trim, &QTimer::timeout, this, [] { returnFreedMemoryToSystem(); });
}

HandOverServer::~HandOverServer()
{
    stop();
}

void HandOverServer::stop()
{
    m_retry.stop();
    // Only the socket this server made: another may have taken the path since (a process on
    // another machine that shares the folder, say).
    if (isListening() && m_made) {
        const QByteArray native = QFile::encodeName(m_path);
        struct stat status {};
        if (::lstat(native.constData(), &status) == 0 &&
            std::pair(status.st_dev, status.st_ino) == *m_made) {
            ::unlink(native.constData());
        }
    }
    closeListener();
    dropAll();
}

bool HandOverServer::listen(const QString& path)
{
    closeListener();
    m_path = path;
    const std::optional<sockaddr_un> address = HandOverClient::address(path);
    if (!address) {
        Log::line(QStringLiteral("cannot listen for other launches at ") + path +
                  QStringLiteral(": the path is too long for a socket"));
        return false;
    }
    const QByteArray native = QFile::encodeName(path);

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        Log::line(QStringLiteral("cannot listen for other launches: ") + describeErrno(errno));
        return false;
    }
    // Whatever is there was left by a process that is gone.
    ::unlink(native.constData());
    const bool bound =
        ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
    // The folder is the user's alone, so no one else could reach the socket meanwhile.
    m_made.reset();
    if (bound) {
        ::chmod(native.constData(), 0600);
        struct stat status {};
        if (::lstat(native.constData(), &status) == 0) {
            m_made = std::pair(status.st_dev, status.st_ino);
        }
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
    for (int accepted = 0; isListening(); ++accepted) {
        if (accepted == acceptBatch) {
            // The rest are accepted on the next turn: the program and the peers already waiting
            // get theirs first.
            return;
        }
        const int descriptor = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (descriptor >= 0) {
            serve(descriptor);
            continue;
        }
        const int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            return;
        }
        if (error == EINTR || error == ECONNABORTED || error == EPROTO) {
            continue;
        }
        if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
            // Out of descriptors: the oldest peer's is the one to give back.
            if (!m_peers.empty()) {
                drop(m_peers.begin());
                continue;
            }
            m_notifier->setEnabled(false);
            retryLater(outOfDescriptorsWaitMs);
            return;
        }
        Log::line(QStringLiteral("stopped listening for other launches (") + describeErrno(error) +
                  QStringLiteral("); listening anew"));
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
    // A flood's memory goes back once it is over.
    if (++m_servedSinceTrim >= floodPeers) {
        m_servedSinceTrim = 0;
        m_trim.start();
    }
    auto peer = std::make_unique<Peer>();
    peer->fd = descriptor;
    // A launch writes its word right after connecting: most often it is here already.
    if (hear(*peer)) {
        ::close(descriptor);
        return;
    }
    if (static_cast<int>(m_peers.size()) >= maxPeers) {
        // The oldest makes room; but what it said meanwhile (the event loop hasn't run during a
        // batch) is heard first: a launch that asked is answered, not pushed out.
        const Peer* oldest = m_peers.front().get();
        hear(*m_peers.front());
        dropPeer(oldest);
        // Its answer may have stopped this server.
        if (!isListening()) {
            ::close(descriptor);
            return;
        }
    }
    peer->deadline = QDeadlineTimer(peerTimeoutMs);
    peer->notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
    Peer* const heard = peer.get();
    connect(heard->notifier, &QSocketNotifier::activated, this, [this, heard] {
        if (isPeer(heard) && hear(*heard)) {
            dropPeer(heard);
        }
    });
    m_peers.push_back(std::move(peer));
    if (!m_expiry.isActive()) {
        m_expiry.start(int(m_peers.front()->deadline.remainingTime()));
    }
}

bool HandOverServer::hear(Peer& peer)
{
    char buffer[16];
    for (;;) {
        const qsizetype wanted = reopenMessage.size() - peer.received.size();
        // One byte more than the word, to tell a peer that says too much.
        const ssize_t got = ::recv(peer.fd, buffer, size_t(wanted + 1), MSG_DONTWAIT);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return false;
        }
        if (got <= 0) {
            // Gone, or broken, before it said the word.
            return true;
        }
        peer.received.append(buffer, got);
        if (peer.received == reopenMessage) {
            break;
        }
        if (!reopenMessage.startsWith(peer.received)) {
            return true;
        }
    }
    // The whole word: but a launch that has left since (the end of its stream follows the word)
    // no longer waits for a popover, and one that says more isn't a launch.
    char more = 0;
    ssize_t after = -1;
    do {
        after = ::recv(peer.fd, &more, 1, MSG_PEEK | MSG_DONTWAIT);
    } while (after < 0 && errno == EINTR);
    if (after >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
        return true;
    }
    // The launch waits for this before it leaves; a new connection's buffer takes these few bytes
    // at once.
    [[maybe_unused]] const ssize_t sent = ::send(
        peer.fd, shownAnswer.constData(), size_t(shownAnswer.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    // Last: whatever the popover's opening does (even stopping this server), this peer is done.
    emit reopenRequested();
    return true;
}

void HandOverServer::expire()
{
    while (!m_peers.empty() && m_peers.front()->deadline.hasExpired()) {
        drop(m_peers.begin());
    }
    if (!m_peers.empty()) {
        m_expiry.start(int(std::max<qint64>(m_peers.front()->deadline.remainingTime(), 0)));
    }
}

void HandOverServer::drop(std::deque<std::unique_ptr<Peer>>::iterator peer)
{
    const std::unique_ptr<Peer> gone = std::move(*peer);
    m_peers.erase(peer);
    // Its descriptor is free at once; the notifier goes once its own signal is done.
    gone->notifier->setEnabled(false);
    gone->notifier->disconnect(this);
    gone->notifier->deleteLater();
    ::close(gone->fd);
    if (m_peers.empty()) {
        m_expiry.stop();
    }
}

bool HandOverServer::isPeer(const Peer* peer) const
{
    return std::any_of(m_peers.begin(), m_peers.end(),
                       [peer](const std::unique_ptr<Peer>& held) { return held.get() == peer; });
}

void HandOverServer::dropPeer(const Peer* peer)
{
    const auto found =
        std::find_if(m_peers.begin(), m_peers.end(),
                     [peer](const std::unique_ptr<Peer>& held) { return held.get() == peer; });
    if (found != m_peers.end()) {
        drop(found);
    }
}

void HandOverServer::dropAll()
{
    while (!m_peers.empty()) {
        drop(m_peers.begin());
    }
}

} // namespace pendril
