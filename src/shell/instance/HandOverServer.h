#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>
#include <sys/types.h>
#include <utility>

class QSocketNotifier;

namespace pendril {

// The running instance's ear for later launches: a local socket in a private folder, on which a
// launch says one word to ask for the popover, and hears one word back once it was taken. Only the
// user's own processes are heard (the peer's user id is checked); a peer that says anything else,
// or too much, is dropped, and so is one that says nothing for peerTimeoutMs. A request whose
// launch has already left (it gave up while this process was stopped or busy) is dropped unheard:
// nobody waits for that popover any more.
//
// A peer costs a descriptor and a few bytes. What it has already said is heard the moment it is
// accepted; at most maxPeers wait to say it, and a new one pushes out the oldest, which is heard
// first: a flood of idle peers can neither use up the process's descriptors nor push out a
// launch that asked. Accepting stops after a batch to let the event loop run, and once a flood is
// over the memory it took goes back to the system.
//
// The server keeps listening whatever its peers do: when the system is out of descriptors it
// frees the oldest peer's, or waits a moment, and accepts again; when the socket itself fails it
// listens anew at the same path.
class HandOverServer : public QObject {
    Q_OBJECT

public:
    static inline const QByteArray reopenMessage = QByteArrayLiteral("reopen\n");
    static inline const QByteArray shownAnswer = QByteArrayLiteral("shown\n");
    static constexpr int peerTimeoutMs = 5000;
    static constexpr int maxPeers = 32;
    // Peers accepted in one go before the event loop runs again.
    static constexpr int acceptBatch = 64;
    // Peers served, about, before the memory they took is worth handing back to the system.
    static constexpr int floodPeers = 1000;

    explicit HandOverServer(QObject* parent = nullptr);
    ~HandOverServer() override;

    // Listens at `path`, in place of any socket left there (the caller holds the instance
    // lock, so none is in use). False, with the reason logged, when it cannot.
    bool listen(const QString& path);
    bool isListening() const { return m_fd >= 0; }
    // Stops for good: the socket goes, and so do the peers being served, unanswered.
    void stop();
    // The peers being served now.
    int peerCount() const { return static_cast<int>(m_peers.size()); }

signals:
    // A launch asked this instance to show itself.
    void reopenRequested();

private:
    struct Peer {
        int fd = -1;
        QByteArray received;
        QDeadlineTimer deadline;
        // A child of the server; deleted once its own signal is done.
        QSocketNotifier* notifier = nullptr;
    };

    void acceptPending();
    void serve(int descriptor);
    // Reads what the peer said and answers it when it asked; true when it is done with.
    bool hear(Peer& peer);
    void drop(std::deque<std::unique_ptr<Peer>>::iterator peer);
    // Looked for anew: a peer's answer may have changed the peers (the popover's opening may
    // stop this server).
    bool isPeer(const Peer* peer) const;
    void dropPeer(const Peer* peer);
    void dropAll();
    void expire();
    void closeListener();
    // Tries again after `ms`: accepting when paused for descriptors, listening anew otherwise.
    void retryLater(int ms);

    QString m_path;
    // The socket file this server made (device and inode): only that one is removed at the end.
    std::optional<std::pair<dev_t, ino_t>> m_made;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    // Oldest first, so the first is the first to time out.
    std::deque<std::unique_ptr<Peer>> m_peers;
    QTimer m_retry;
    QTimer m_expiry;
    QTimer m_trim;
    int m_relistenMs = 0;
    int m_servedSinceTrim = 0;
};

} // namespace pendril
