#pragma once

#include "platform/ExternalPlayer.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

namespace pendril {

// The music service's desktop player through its media-player interface on the session bus.
// Only a URI built from a checked link is ever sent. Play launches the player when it is not
// on the bus and sends the command once it appears; pause never launches it.
class MprisSpotifyPlayer : public QObject, public ExternalPlayer {
    Q_OBJECT

public:
    static inline const QString service = QStringLiteral("org.mpris.MediaPlayer2.spotify");
    static inline const QString path = QStringLiteral("/org/mpris/MediaPlayer2");
    static inline const QString interface = QStringLiteral("org.mpris.MediaPlayer2.Player");
    // The desktop-file ids the player is installed under, in the order they are tried.
    static inline const QStringList desktopIds{QStringLiteral("spotify"),
                                               QStringLiteral("com.spotify.Client")};
    // How long a launched player has to appear on the bus before its play is dropped.
    static constexpr int launchTimeoutMilliseconds = 30'000;

    MprisSpotifyPlayer(const QDBusConnection& bus, DesktopApps apps, QObject* parent = nullptr);

    bool isInstalled() const override;
    void open() override;
    void play(const std::optional<QString>& playlist) override;
    void pause() override;

private:
    // A play waiting for the launched player: OpenUri with the URI, or Play when there is none.
    struct PendingPlay {
        std::optional<QString> uri;
    };

    std::optional<QString> installedId() const;
    // Asks the bus whether the player is on it; `then` runs only if no later command came first.
    void whenOwnerKnown(std::function<void(bool owned)> then);
    void send(const PendingPlay& play);
    void call(const QString& method, const QVariantList& arguments);
    void playerAppeared();
    void launchTimedOut();

    QDBusConnection m_bus;
    DesktopApps m_apps;
    QDBusServiceWatcher m_watcher;
    QTimer m_launchTimeout;
    std::optional<PendingPlay> m_pending;
    // Counts play and pause commands, so an answer about an older one is ignored.
    quint64 m_generation = 0;
};

} // namespace pendril
