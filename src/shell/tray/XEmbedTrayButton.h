#pragma once

#include "platform/linux/x11/X11PanelColor.h"
#include "shell/tray/StatusButton.h"
#include "shell/tray/TrayTint.h"

#include <QIcon>
#include <QSystemTrayIcon>

#include <memory>
#include <optional>

namespace pendril {

class Scheduler;
class X11DockWindows;
class X11TrayColors;

// The status button in an XEmbed system tray, for desktops whose tray takes no items over
// D-Bus. Such a tray shows a square icon and nothing beside it, so the icon is the dial alone at
// the tray's full icon size, in a colour that reads on the panel behind it (TrayTint); the clock
// is in the tooltip, with the accessibility text. Both clicks toggle: there
// is no context menu. Nothing is sent to the tray unless what it shows changes.
class XEmbedTrayButton : public StatusButton {
    Q_OBJECT

public:
    // panel: reads the panel behind the icon off the screen, or none. docks: tells when a
    // panel's window comes, or none. scheduler: outlives the button.
    XEmbedTrayButton(std::unique_ptr<X11TrayColors> trayColors, const QDBusConnection& bus,
                     Scheduler& scheduler, std::unique_ptr<X11PanelColor> panel = nullptr,
                     std::shared_ptr<X11DockWindows> docks = nullptr, QObject* parent = nullptr);
    ~XEmbedTrayButton() override;

    void setLook(const ButtonLook& look) override;
    void setAccessibleText(const QString& text) override;
    std::optional<TrayAnchor> anchor() const override;

    // What the tray shows now.
    QIcon icon() const { return m_tray.icon(); }
    QString toolTip() const { return m_tray.toolTip(); }
    QColor tint() const { return m_tint.color(); }
    const DialInk& ink() const { return m_tint.ink(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showDial();

    std::unique_ptr<X11TrayColors> m_trayColors;
    TrayTint m_tint;
    QSystemTrayIcon m_tray;
    std::optional<DialGlyph::State> m_dial;
    // What the icon was last drawn from.
    struct Drawn {
        DialGlyph::State dial;
        DialInk ink;
        friend bool operator==(const Drawn&, const Drawn&) = default;
    };
    std::optional<Drawn> m_drawn;
};

} // namespace pendril
