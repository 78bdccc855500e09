#pragma once

#include "XcbConnection.h"
#include "platform/RunningApp.h"

#include <array>
#include <memory>

namespace pendril {

// An app on an X11 desktop, acted on through the window manager: hiding asks it to iconify each
// of the app's windows (ICCCM) and tells, within five seconds, whether it did; activating asks it
// to raise and focus the topmost one (EWMH).
class X11RunningApp : public RunningApp {
public:
    X11RunningApp(std::shared_ptr<XcbConnection> connection, qint64 processID, quint64 startTime,
                  std::optional<QString> appID, std::optional<QString> displayName);

    // False when no window manager runs, the app has no window it manages, or the window
    // manager didn't iconify them.
    void hide(HideDone done) override;
    bool unhideAndActivate() override;

    // The managed windows of the process, bottom to top.
    static QList<XcbConnection::Window> windowsOf(XcbConnection& connection, qint64 processID);

private:
    bool windowManagerRuns();
    void sendToRoot(XcbConnection::Window window, XcbConnection::Atom type,
                    const std::array<std::uint32_t, 5>& data);

    std::shared_ptr<XcbConnection> m_connection;
};

} // namespace pendril
