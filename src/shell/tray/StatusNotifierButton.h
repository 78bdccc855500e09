#pragma once

#include "platform/linux/x11/XcbConnection.h"
#include "shell/tray/DialIconFolder.h"
#include "shell/tray/StatusButton.h"
#include "shell/tray/StatusNotifierRegistration.h"
#include "shell/tray/StatusNotifierTypes.h"
#include "shell/tray/TrayTint.h"

#include <QDBusConnection>

#include <memory>
#include <optional>

namespace pendril {

class DBusMenuExporter;
class StatusNotifierItem;
class X11DockWindows;

// The status button as a StatusNotifierItem on the session bus, for desktops whose tray takes
// items over D-Bus (GNOME Shell's AppIndicator extension, Plasma, MATE, Budgie, LXQt, the XFCE
// tray plugins, the Ayatana indicator panels). The dial is a symbolic icon by name from a private
// folder, so hosts recolour it to suit the panel, with pictures for hosts that draw only
// pictures; the clock is the item's label where the host is known to draw labels, and the
// dial alone shows elsewhere, with the clock in the tooltip. The menu (setMenu) is exported
// beside the item for the hosts that show a menu and nothing else.
//
// What goes over the bus is the floor: one signal for each value that changed, nothing while
// nothing changes. While the clock shows, one signal a second: the label where the host draws
// it, else the tooltip that carries the clock; none for a host that would read every picture
// again for it (XFCE's plugins), which gets the tooltip with the icon at the dial's steps. The
// icon's signal comes only at the dial's steps, and a host that reads the tooltip between
// announcements gets the text of the moment.
class StatusNotifierButton : public StatusButton {
    Q_OBJECT

public:
    static inline const QString menuPath = QStringLiteral("/MenuBar");

    // Exports the item on `bus` and registers it with the desktop's tray.
    // `writeIcon` writes the icon folder's files (none: plainly). The panel behind the icon is
    // read over `x11`, a connection for requests that others may share, and read again as
    // `docks` tells of a panel's window coming (none: only as the tray takes the item).
    StatusNotifierButton(const QDBusConnection& bus, Scheduler& scheduler,
                         QString iconRoot = DialIconFolder::defaultRoot(),
                         DialIconFolder::WriteFile writeIcon = {},
                         std::shared_ptr<XcbConnection> x11 = XcbConnection::open(),
                         std::shared_ptr<X11DockWindows> docks = nullptr,
                         QObject* parent = nullptr);
    ~StatusNotifierButton() override;

    void setLook(const ButtonLook& look) override;
    void setAccessibleText(const QString& text) override;
    std::optional<TrayAnchor> anchor() const override;
    bool showsClock() const override { return m_showsClock; }
    bool inTray() const override;
    bool trayReading() const override;
    void setMenu(QMenu* menu) override;

    // The item's bus name: the connection's own. Hosts know the item by the connection and the
    // object path it registers (as GTK's indicators register theirs); a name of its own would
    // be one more thing a host follows, and GNOME Shell's extension, following it, forgets
    // what it has just read of the item now and then, and drops it.
    const QString& service() const { return m_service; }
    const DialIconFolder& icons() const { return m_icons; }
    const StatusNotifierRegistration& registration() const { return *m_registration; }

    // The widest text the label can become, so the panel keeps its width: each digit a zero.
    static QString labelGuide(const QString& label);
    // The icon's pictures, for hosts that draw no icon by name: the common panel sizes at one and
    // two pixels a point. Few, since some hosts read the whole item again at every announcement.
    static inline const int pixmapSizes[] = {16, 22, 32, 48};
    // The dial's steps reach the host this far apart at least: a host reads the icon again at
    // each, and a phase of a minute steps twice a second.
    static constexpr double stepSeconds = 1;
    // What the pictures that a host draws may cost it a second, read again at each step (a
    // short phase steps every few seconds): their steps are spaced to keep to it.
    static constexpr double pictureBytesPerSecond = 1500;
    // How long a step of the dial holds the next one back, for the host of the moment.
    double stepHoldSeconds() const;

private:
    void show();
    // Whether the host draws the pictures: where it is given no name to draw.
    bool showsPictures() const;
    // Where the host draws icons by name only and would recolour the dial with a colour that
    // does not read on its panel (a dark panel under a light theme): the colour that reads, in
    // which the dial is drawn instead.
    std::optional<DialInk> fixedInk() const;
    void holdSteps();
    // Made when a host asks, then kept until the icon or its colour changes.
    SniIconPixmapList pixmaps();
    QString toolTipTitle() const;

    QDBusConnection m_bus;
    QString m_service;
    Scheduler& m_scheduler;
    DialIconFolder m_icons;
    TrayTint m_tint;
    std::unique_ptr<StatusNotifierItem> m_item;
    std::unique_ptr<DBusMenuExporter> m_menu;
    StatusNotifierRegistration* m_registration = nullptr;
    std::optional<ButtonLook> m_look;
    QString m_accessibleText;
    // Whether the menu and the label are on the bus: until a host is known, they are.
    bool m_exportsMenuAndLabel = true;
    // Whether the icon now is the dial (else the blank beside a label).
    bool m_showsDial = true;
    bool m_showsClock = false;
    // What shows now: the drawing, the icon's name given to the host (none where it gets the
    // pictures only, or no file could be written), the dial.
    QString m_drawingShown;
    QString m_iconShown;
    DialGlyph::State m_dialShown;
    // While a step of the dial is fresh, the next waits; one came meanwhile.
    bool m_stepHeld = false;
    bool m_stepPending = false;
    std::optional<Scheduler::Token> m_stepHold;
    QString m_pixmapsKey;
    SniIconPixmapList m_pixmaps;
    std::optional<QPoint> m_clickPoint;
};

} // namespace pendril
