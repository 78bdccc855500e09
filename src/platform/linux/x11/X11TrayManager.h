#pragma once

#include "XcbConnection.h"

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace pendril {

// Whether an XEmbed system tray runs: the owner of the tray selection (_NET_SYSTEM_TRAY_S<n>),
// followed as a tray manager announces itself (the MANAGER message on the root window) and as
// its window goes away, so that a panel started after the program is seen at once.
class X11TrayManager : public QObject {
    Q_OBJECT

public:
    // Over a connection of its own; never present without an X server.
    explicit X11TrayManager(std::shared_ptr<XcbConnection> connection, QObject* parent = nullptr);

    bool present() const { return m_manager != 0; }

signals:
    // A tray manager came, went or replaced another.
    void changed();

private:
    void readEvents();
    void followManager();

    std::shared_ptr<XcbConnection> m_connection;
    QSocketNotifier* m_notifier = nullptr;
    XcbConnection::Window m_manager = 0;
};

} // namespace pendril
