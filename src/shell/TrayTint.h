#pragma once

#include <QColor>
#include <QDBusConnection>
#include <QObject>

#include <optional>

namespace pendril {

class X11TrayColors;

// The colour of the dial in a tray that does not recolour icons itself: the colour the tray
// manager asks for, else one that reads on the desktop's colour scheme from the settings portal
// (a dark scheme gets a light dial). Never Pendril's own appearance setting: the panel is the
// desktop's, not ours. The scheme says nothing sure of the panel (a dark panel on a light
// desktop is common), so a dial in the scheme's colour gets an edge in the other one.
class TrayTint : public QObject {
    Q_OBJECT

public:
    static inline const QColor onLight = QColor(0x23, 0x26, 0x29);
    static inline const QColor onDark = QColor(0xf5, 0xf5, 0xf5);

    // trayColors: the XEmbed tray's own colours, or none (a tray item over D-Bus has none).
    TrayTint(X11TrayColors* trayColors, const QDBusConnection& bus, QObject* parent = nullptr);

    QColor color() const { return m_color; }
    // The contrasting edge; none where the tray manager said its colour.
    std::optional<QColor> edge() const { return m_edge; }

signals:
    void changed();

private:
    void update();

    X11TrayColors* m_trayColors;
    // From the portal: whether the desktop prefers dark; none until it says so.
    std::optional<bool> m_darkScheme;
    QColor m_color = onLight;
    std::optional<QColor> m_edge = onDark;
};

} // namespace pendril
