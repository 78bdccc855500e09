#pragma once

#include "X11TrayManager.h"

#include <QColor>
#include <QObject>

#include <memory>
#include <optional>

namespace pendril {

// The foreground colour an XEmbed system tray asks its icons to use: the tray manager's
// _NET_SYSTEM_TRAY_COLORS (System Tray protocol 0.3), followed as the tray sets it, and as one
// tray manager replaces another or goes away (as the tray manager tells).
class X11TrayColors : public QObject {
    Q_OBJECT

public:
    // Over the manager's connection; none without an X server.
    explicit X11TrayColors(std::shared_ptr<X11TrayManager> manager, QObject* parent = nullptr);

    // The tray's foreground colour; none when no tray says one.
    std::optional<QColor> foreground() const { return m_foreground; }

    // The colour in a _NET_SYSTEM_TRAY_COLORS value: twelve 32-bit cardinals, the foreground's
    // red, green and blue first, each 0 to 65535. None for anything shorter.
    static std::optional<QColor> foregroundOf(const QByteArray& property);

signals:
    void changed();

private:
    void readColors();

    std::shared_ptr<X11TrayManager> m_manager;
    std::optional<QColor> m_foreground;
};

} // namespace pendril
