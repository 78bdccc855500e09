#pragma once

#include "XcbConnection.h"

#include <QColor>
#include <QObject>

#include <memory>
#include <optional>

class QSocketNotifier;

namespace pendril {

// The foreground colour an XEmbed system tray asks its icons to use: the tray manager's
// _NET_SYSTEM_TRAY_COLORS (System Tray protocol 0.3), followed as the tray sets it, and as one
// tray manager replaces another (the MANAGER message on the root window) or goes away.
class X11TrayColors : public QObject {
    Q_OBJECT

public:
    // Over a connection of its own; none without an X server.
    explicit X11TrayColors(std::shared_ptr<XcbConnection> connection, QObject* parent = nullptr);

    // The tray's foreground colour; none when no tray says one.
    std::optional<QColor> foreground() const { return m_foreground; }

    // The colour in a _NET_SYSTEM_TRAY_COLORS value: twelve 32-bit cardinals, the foreground's
    // red, green and blue first, each 0 to 65535. None for anything shorter.
    static std::optional<QColor> foregroundOf(const QByteArray& property);

signals:
    void changed();

private:
    void readEvents();
    // Finds the tray manager again, watches it and reads its colours.
    void followManager();
    void readColors();

    std::shared_ptr<XcbConnection> m_connection;
    QSocketNotifier* m_notifier = nullptr;
    XcbConnection::Window m_manager = 0;
    std::optional<QColor> m_foreground;
};

} // namespace pendril
