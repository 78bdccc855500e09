#pragma once

#include "shell/tray/StatusButton.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace pendril {

class Scheduler;
class StatusNotifierButton;
class X11TrayManager;

// The status button in whichever tray the desktop has, switching as trays come and go: the
// StatusNotifierItem while a tray lists it, else the XEmbed icon while a tray manager runs,
// else none. The D-Bus item stays registered throughout, so a tray that takes it later (a panel
// started after the program, one that takes over from another) gets it back. While a new tray is
// still reading the item, what shows stays as it is, so a login does not flash an XEmbed icon.
//
// Qt's own tray icon is XEmbed only when no D-Bus tray had a host at its first use in the
// process; otherwise it would be another D-Bus item, so it is made only where it will be XEmbed.
class TrayButton : public StatusButton {
    Q_OBJECT

public:
    enum class Tray { none, statusNotifier, xembed };

    using XEmbedMaker = std::function<std::unique_ptr<StatusButton>()>;

    // `item`: the D-Bus item, or none without a session bus. `trayManager`: the XEmbed tray's
    // presence, or none without an X server. `makeXEmbed` makes the XEmbed icon each time one
    // is wanted.
    TrayButton(std::unique_ptr<StatusNotifierButton> item,
               std::shared_ptr<X11TrayManager> trayManager, XEmbedMaker makeXEmbed,
               QObject* parent = nullptr);
    ~TrayButton() override;

    // On the session bus and the X server of the desktop.
    static std::unique_ptr<TrayButton> system(Scheduler& scheduler);

    Tray tray() const { return m_tray; }
    StatusNotifierButton* item() const { return m_item.get(); }
    StatusButton* xembed() const { return m_xembed.get(); }

    void setLook(const ButtonLook& look) override;
    void setAccessibleText(const QString& text) override;
    std::optional<TrayAnchor> anchor() const override;
    bool showsClock() const override;
    bool inTray() const override { return m_tray != Tray::none; }
    bool trayReading() const override { return m_tray == Tray::none && m_reading; }
    void setMenu(QMenu* menu) override;

private:
    void update();
    bool xembedPossible();
    void showIn(Tray tray);
    void adopt(StatusButton& button);
    void followClock();

    std::unique_ptr<StatusNotifierButton> m_item;
    std::shared_ptr<X11TrayManager> m_trayManager;
    XEmbedMaker m_makeXEmbed;
    std::unique_ptr<StatusButton> m_xembed;
    Tray m_tray = Tray::none;
    // Whether Qt's tray icon is XEmbed in this process; known from its first use on.
    std::optional<bool> m_qtTrayIsXEmbed;
    std::optional<ButtonLook> m_look;
    std::optional<QString> m_text;
    bool m_showsClock = false;
    // Whether the D-Bus tray is still reading the item, as of the last update.
    bool m_reading = false;
};

} // namespace pendril
