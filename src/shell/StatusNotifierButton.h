#pragma once

#include "shell/DialIconFolder.h"
#include "shell/StatusButton.h"
#include "shell/StatusNotifierTypes.h"
#include "shell/TrayTint.h"

#include <QDBusConnection>

#include <memory>
#include <optional>

namespace pendril {

class StatusNotifierItem;
class StatusNotifierRegistration;

// The status button as a StatusNotifierItem on the session bus, for desktops whose tray takes
// items over D-Bus (GNOME Shell's AppIndicator extension, Plasma, MATE, Budgie, the XFCE tray
// plugins). The dial is a symbolic icon by name from a private folder, so hosts recolour it to
// suit the panel, with pictures for hosts that draw only pictures; the clock is the item's
// label. A host that shows no label (Plasma) gets the dial alone and the clock in the tooltip.
//
// What goes over the bus is the floor: one signal for each value that changed, nothing while
// nothing changes. While the clock shows, the label and the tooltip (which carries the clock
// too) change once a second; with the dial alone the tooltip is announced only when its wording
// changes or the dial steps, and hosts that read it between get the current text.
class StatusNotifierButton : public StatusButton {
    Q_OBJECT

public:
    // Exports the item on `bus` and registers it with the desktop's tray.
    explicit StatusNotifierButton(const QDBusConnection& bus,
                                  QString iconRoot = DialIconFolder::defaultRoot(),
                                  QObject* parent = nullptr);
    ~StatusNotifierButton() override;

    void setLook(const ButtonLook& look) override;
    void setAccessibleText(const QString& text) override;
    std::optional<TrayAnchor> anchor() const override;
    bool showsClock() const override { return m_showsClock; }

    // The item's bus name.
    const QString& service() const { return m_service; }
    const DialIconFolder& icons() const { return m_icons; }

    // The widest text the label can become, so the panel keeps its width: each digit a zero.
    static QString labelGuide(const QString& label);
    // The icon's pictures, for hosts that draw no icon by name: the common panel sizes at one and
    // two pixels a point. Few, since some hosts read the whole item again at every announcement.
    static inline const int pixmapSizes[] = {16, 22, 32, 48};

private:
    void show();
    // Puts the item on the bus again, with or without its label, when the new host wants it so.
    void exportForHost();
    // Made when a host asks, then kept until the icon or its colour changes.
    SniIconPixmapList pixmaps();

    QDBusConnection m_bus;
    QString m_service;
    DialIconFolder m_icons;
    TrayTint m_tint;
    std::unique_ptr<StatusNotifierItem> m_item;
    StatusNotifierRegistration* m_registration = nullptr;
    std::optional<ButtonLook> m_look;
    // Whether the icon now is the dial (else the blank beside a label).
    bool m_showsDial = true;
    bool m_showsClock = false;
    // The icon's name for what shows now, also where the host gets only the pictures.
    QString m_iconShown;
    bool m_exportsLabel = true;
    QString m_pixmapsKey;
    SniIconPixmapList m_pixmaps;
    std::optional<QPoint> m_clickPoint;
};

} // namespace pendril
