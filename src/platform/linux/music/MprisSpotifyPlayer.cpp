/*
 * Controls a desktop music player over MPRIS on the session bus. Play and pause first ask the bus
 * daemon, without waiting, whether the player's name has an owner. Play sends OpenUri or Play to a
 * player that is on the bus; otherwise it launches the installed app and keeps the play pending.
 * The pending play is sent when the service watcher sees the name registered, or dropped by the
 * timeout. m_generation makes only the newest command's answer count.
 */
#include "platform/linux/music/MprisSpotifyPlayer.h"

#include "core/base/Log.h"
#include "core/text/SpotifyLink.h"
#include "platform/linux/music/UnavailablePlayer.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace pendril {

MprisSpotifyPlayer::MprisSpotifyPlayer(const QDBusConnection& bus, DesktopApps apps,
                                       QObject* parent)
    : QObject(parent)
    , m_bus(bus)
    , m_apps(std::move(apps))
    , m_watcher(service, m_bus, QDBusServiceWatcher::WatchForRegistration)
{
    // The watcher only sees registrations, and playerAppeared acts only while a play is pending.
    connect(&m_watcher, &QDBusServiceWatcher::serviceRegistered, this,
            &MprisSpotifyPlayer::playerAppeared);
    m_launchTimeout.setSingleShot(true);
    m_launchTimeout.setInterval(launchTimeoutMilliseconds);
    connect(&m_launchTimeout, &QTimer::timeout, this, &MprisSpotifyPlayer::launchTimedOut);
}

std::optional<QString> MprisSpotifyPlayer::installedId() const
{
    // Without an isInstalled callback, nothing counts as installed, so open and play never launch
    // anything.
    if (!m_apps.isInstalled) {
        return std::nullopt;
    }
    // The first id in desktopIds order that is installed is the one used.
    for (const QString& id : desktopIds) {
        if (m_apps.isInstalled(id)) {
            return id;
        }
    }
    return std::nullopt;
}

bool MprisSpotifyPlayer::isInstalled() const
{
    return installedId().has_value();
}

void MprisSpotifyPlayer::open()
{
    // Does nothing when nothing is installed or there is no launch callback.
    if (const auto id = installedId(); id && m_apps.launch) {
        m_apps.launch(*id);
    }
}

void MprisSpotifyPlayer::play(const std::optional<QString>& playlist)
{
    // When there is no URI, the play is sent as Play rather than OpenUri.
    const PendingPlay wanted{SpotifyLink::uri(playlist.value_or(QString()))};
    // A play still waiting from an earlier launch is dropped, so only the newest play is sent.
    m_pending.reset();
    whenOwnerKnown([this, wanted](bool owned) {
        if (owned) {
            send(wanted);
            return;
        }
        const auto id = installedId();
        if (!id || !m_apps.launch) {
            return;
        }
        // Set before the launch, so a registration that comes soon after finds the play; the
        // timeout is restarted for this launch.
        m_pending = wanted;
        m_launchTimeout.start();
        m_apps.launch(*id);
    });
}

void MprisSpotifyPlayer::pause()
{
    // Drops a play waiting for a launched player, so a player that appears after a pause does not
    // start playing.
    m_pending.reset();
    m_launchTimeout.stop();
    whenOwnerKnown([this](bool owned) {
        if (owned) {
            call(QStringLiteral("Pause"), {});
        }
    });
}

void MprisSpotifyPlayer::whenOwnerKnown(std::function<void(bool owned)> then)
{
    // The count goes up even when there is no bus, so an answer still on its way for an earlier
    // command is dropped.
    const quint64 generation = ++m_generation;
    if (!m_bus.isConnected() || !m_bus.interface()) {
        Log::line(QStringLiteral("Spotify is unreachable: no session bus"));
        return;
    }
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask.setArguments({service});
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, generation, then = std::move(then)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<bool> reply = *finished;
                // Example: play takes generation 1, then pause takes 2 before play's answer comes;
                // play's answer sees 1 ≠ 2 and does nothing.
                if (generation != m_generation) {
                    return;
                }
                // On an error neither branch runs, so play launches nothing.
                if (reply.isError()) {
                    Log::line(QStringLiteral("Spotify is unreachable: ") + reply.error().message());
                    return;
                }
                then(reply.value());
            });
}

void MprisSpotifyPlayer::send(const PendingPlay& play)
{
    if (play.uri) {
        call(QStringLiteral("OpenUri"), {*play.uri});
    } else {
        call(QStringLiteral("Play"), {});
    }
}

void MprisSpotifyPlayer::call(const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    // The player is launched as an application, never by bus activation.
    message.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [method](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<> reply = *finished;
                if (reply.isError()) {
                    Log::line(QStringLiteral("Spotify ") + method + QStringLiteral(" failed: ") +
                              reply.error().message());
                }
            });
}

void MprisSpotifyPlayer::playerAppeared()
{
    // A player that starts on its own, with no play waiting, is left alone.
    if (!m_pending) {
        return;
    }
    // Copied before the reset, and the timer stopped, so the timeout cannot log a play that was
    // sent.
    const PendingPlay play = *m_pending;
    m_pending.reset();
    m_launchTimeout.stop();
    send(play);
}

void MprisSpotifyPlayer::launchTimedOut()
{
    // Nothing is logged when the play was already sent or dropped by pause or a newer play.
    if (m_pending) {
        m_pending.reset();
        Log::line(QStringLiteral("Spotify did not appear on the session bus after its launch"));
    }
}

std::unique_ptr<ExternalPlayer> makeSystemSpotifyPlayer(DesktopApps apps)
{
    // Uses the session bus, where MPRIS players register.
    return std::make_unique<MprisSpotifyPlayer>(QDBusConnection::sessionBus(), std::move(apps));
}

std::unique_ptr<ExternalPlayer> makeSystemAppleMusicPlayer()
{
    // On this platform that player never exists: UnavailablePlayer reports it as not installed and
    // ignores every command.
    return std::make_unique<UnavailablePlayer>();
}

} // namespace pendril
