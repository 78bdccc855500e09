#pragma once

#include "platform/ActivationMonitor.h"
#include "platform/linux/x11/XcbConnection.h"

#include <memory>

class QSocketNotifier;

namespace pendril {

// The active window as the window manager writes it on the root window (_NET_ACTIVE_WINDOW),
// over a connection of its own. Through XWayland the compositor writes none there while a
// Wayland window has the focus.
class X11ActivationMonitor : public ActivationMonitor {
    Q_OBJECT

public:
    // Unavailable without an X server.
    explicit X11ActivationMonitor(std::shared_ptr<XcbConnection> connection,
                                  QObject* parent = nullptr);

    bool available() const override { return m_connection != nullptr; }
    void setWatching(bool watching) override;
    void activate(quint64 window, quint32 userTime) override;

private:
    void readEvents();
    quint64 activeWindow();

    std::shared_ptr<XcbConnection> m_connection;
    QSocketNotifier* m_notifier = nullptr;
    bool m_watching = false;
    quint64 m_active = 0;
};

} // namespace pendril
