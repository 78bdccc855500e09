#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pendril {

// An outside music player that Pendril starts and pauses. Calls are fire and forget: they
// never wait for the player, and a failure is only logged.
class ExternalPlayer {
public:
    virtual ~ExternalPlayer() = default;

    virtual bool isInstalled() const = 0;
    // Launches the player; nothing when it is not installed.
    virtual void open() = 0;
    // Asks the player to play the pasted playlist text, or to resume what it has when there is
    // none. Each player takes from the text only what it can check.
    virtual void play(const std::optional<QString>& playlist) = 0;
    // Asks a running player to pause; a player that does not run is not launched.
    virtual void pause() = 0;

protected:
    ExternalPlayer() = default;
    ExternalPlayer(const ExternalPlayer&) = default;
    ExternalPlayer& operator=(const ExternalPlayer&) = default;
};

// What a player needs of the installed applications, by desktop-file id.
struct DesktopApps {
    std::function<bool(const QString& desktopId)> isInstalled;
    std::function<void(const QString& desktopId)> launch;
};

// The music service's desktop player, on the session bus.
std::unique_ptr<ExternalPlayer> makeSystemSpotifyPlayer(DesktopApps apps);
// The other service's player, which this system does not have.
std::unique_ptr<ExternalPlayer> makeSystemAppleMusicPlayer();

} // namespace pendril
