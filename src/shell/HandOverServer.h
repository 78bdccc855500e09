#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <memory>

class QLocalSocket;
class QSocketNotifier;

namespace pendril {

// The running instance's ear for later launches: a local socket in a private folder, on which a
// launch says one word to ask for the popover, and hears one word back once it was taken. Only the
// user's own processes are heard (the peer's user id is checked); a peer that says anything else,
// or too much, is dropped, and so is one that says nothing for peerTimeoutMs. At most maxPeers are
// served at once: a new one pushes out the oldest, so a flood of idle peers cannot use up the
// process's descriptors.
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
    void acceptPending();
    void serve(int descriptor);
    void drop(QLocalSocket* peer);
    void closeListener();
    // Tries again after `ms`: accepting when paused for descriptors, listening anew otherwise.
    void retryLater(int ms);

    QString m_path;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    // Oldest first; each is a child of this object.
    std::deque<QLocalSocket*> m_peers;
    QTimer m_retry;
    int m_relistenMs = 0;
};

} // namespace pendril
