#pragma once

#include "XcbConnection.h"

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace pendril {

// Whether an XEmbed system tray runs: the owner of the tray selection (_NET_SYSTEM_TRAY_S<n>),
// followed as a tray manager announces itself (the MANAGER message on the root window) and as
// its window goes away, so that a panel started after the program is seen at once. Tells of
// changes to the manager window's properties too, for those who read what the tray sets there.
class X11TrayManager : public QObject {
    Q_OBJECT

public:
    // Over a connection of its own, which only it reads events from; never present without an X
    // server.
    explicit X11TrayManager(std::shared_ptr<XcbConnection> connection, QObject* parent = nullptr);

    bool present() const { return m_manager != 0; }
    // The tray manager's window; 0 when none runs.
    XcbConnection::Window window() const { return m_manager; }
    // For requests about the manager window (never for reading events); null without an X
    // server.
    const std::shared_ptr<XcbConnection>& connection() const { return m_connection; }

signals:
    // A tray manager came, went or replaced another.
    void changed();
    // The tray manager set or removed a property of its window.
    void propertyChanged(quint32 property);

private:
    void readEvents();
    void followManager();

    std::shared_ptr<XcbConnection> m_connection;
    QSocketNotifier* m_notifier = nullptr;
    XcbConnection::Window m_manager = 0;
};

} // namespace pendril
