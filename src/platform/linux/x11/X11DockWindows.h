#pragma once

#include "XcbConnection.h"

#include <QList>
#include <QObject>

#include <memory>

class QSocketNotifier;

namespace pendril {

// The dock windows (desktop panels) among those the window manager lists on the root window
// (_NET_CLIENT_LIST), followed as that list changes, over a connection of its own: a panel that
// comes up after the program is seen when it maps. Wakes only when a root property changes.
class X11DockWindows : public QObject {
    Q_OBJECT

public:
    // Over a connection that only it reads events from; follows nothing without an X server.
    explicit X11DockWindows(std::shared_ptr<XcbConnection> connection, QObject* parent = nullptr);

    const QList<XcbConnection::Window>& docks() const { return m_docks; }

signals:
    // A dock window came or went.
    void changed();

private:
    void readEvents();
    // Reads the list again; true when the docks among it changed.
    bool readClients();
    bool isDock(XcbConnection::Window window);

    std::shared_ptr<XcbConnection> m_connection;
    QSocketNotifier* m_notifier = nullptr;
    QList<XcbConnection::Window> m_clients;
    QList<XcbConnection::Window> m_docks;
};

} // namespace pendril
