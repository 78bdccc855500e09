#pragma once

#include "XcbConnection.h"
#include "platform/AppCatalog.h"
#include "platform/FrontAppSource.h"
#include "platform/linux/apps/AppNaming.h"

#include <QByteArray>

#include <memory>
#include <optional>

class QSocketNotifier;

namespace pendril {

// The app in front on an X11 desktop, from the window manager's active window (EWMH), over a
// connection of our own. A window leads to its process through the X server's own record of
// the client first (a window can claim any pid, ours included), then through the pid it claims;
// the app id comes from the window's application id, its desktop file, the process's sandbox or
// service scope, then its window class, each checked against the installed apps.
//
// Panels, docks and the tray manager's windows are no apps: when one of them takes the focus (a
// click on the tray), the app before keeps the front. The desktop's window, no active window or a
// minimised one mean that no app is in front.
//
// Under Wayland the X server sees only some windows, so the source reports itself unavailable.
class X11FrontAppSource : public FrontAppSource {
    Q_OBJECT

public:
    // The desktop of this session; unavailable under Wayland or without an X server.
    explicit X11FrontAppSource(AppCatalog& catalog, QObject* parent = nullptr);
    // Over the given connection, with `ownPid` as this process (never reported).
    X11FrontAppSource(std::shared_ptr<XcbConnection> connection, AppCatalog& catalog, qint64 ownPid,
                      QObject* parent = nullptr);

    // Whether a session with these variables is a Wayland one.
    static bool isWaylandSession(const QByteArray& sessionType, const QByteArray& waylandDisplay);

    bool available() const override { return m_connection != nullptr; }
    RunningAppPtr frontmost() const override { return m_front; }
    QList<RunningAppPtr> runningApps() override;

private:
    // The events waiting on the socket (`fromSocket`) or already in the connection's queue.
    void readEvents(bool fromSocket);
    void activeWindowChanged();
    // The process of the system tray (XEmbed) on this screen, if one runs.
    std::optional<qint64> trayManagerPid();
    // What of the desktop's own a window is: never an app the user works in.
    enum class Chrome {
        none,
        // A panel, dock or one of the tray's windows: the app before it stays in front.
        panel,
        // The desktop itself: no app is in front.
        desktop,
    };
    Chrome chromeOf(XcbConnection::Window window, const std::optional<qint64>& pid,
                    const std::optional<qint64>& trayPid);
    // Shown as an icon (EWMH's hidden state), so not in front whatever the stacking says.
    bool isMinimized(XcbConnection::Window window);
    // Follows the state of the active window (our own connection's interest only).
    void watchActiveWindow(XcbConnection::Window window);
    RunningAppPtr appOf(const AppClues& clues);
    // What the window and its process tell of their app.
    AppClues cluesOf(XcbConnection::Window window, qint64 pid);

    std::shared_ptr<XcbConnection> m_connection;
    AppNaming m_naming;
    qint64 m_ownPid;
    QSocketNotifier* m_notifier = nullptr;
    RunningAppPtr m_front;
    // The active window whose state changes are followed; 0 for none.
    XcbConnection::Window m_watched = 0;
};

} // namespace pendril
