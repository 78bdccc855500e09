#pragma once

#include "shell/tray/DialInk.h"

#include <QDBusConnection>
#include <QObject>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

namespace pendril {

class Scheduler;
class X11DockWindows;
class X11PanelColor;
class X11TrayColors;

// The ink of the dial in a tray that does not recolour icons itself, from what can be known of
// the panel: its colour read off the screen, the colour the tray manager asks for, and the
// desktop's colour scheme from the settings portal (see DialInk). Never Pendril's own appearance
// setting: the panel is the desktop's, not ours.
class TrayTint : public QObject {
    Q_OBJECT

public:
    // trayColors: the XEmbed tray's own colours, or none (a tray item over D-Bus has none).
    // panel: reads the panel's colour off the screen, or none.
    // docks: tells when a panel's window comes or goes, or none; may be shared.
    // scheduler: times the reads after the first; outlives this.
    TrayTint(X11TrayColors* trayColors, std::unique_ptr<X11PanelColor> panel,
             std::shared_ptr<X11DockWindows> docks, const QDBusConnection& bus,
             Scheduler& scheduler, QObject* parent = nullptr);
    ~TrayTint() override;

    const DialInk& ink() const { return m_ink; }
    QColor color() const { return m_ink.color; }
    // The panel's colour as last read, and the desktop's scheme (dark or not); none when not known.
    const std::optional<QColor>& panelColor() const { return m_panelColor; }
    const std::optional<bool>& darkScheme() const { return m_darkScheme; }

    // Where the program's XEmbed icon is, in the X screen's pixels, when known: the panel is
    // read around it.
    std::function<std::optional<QRect>()> iconPlace;

    // Reads the panel now, and again a few seconds later: a panel that has just come, or just
    // changed its theme, may not be painted yet.
    void readPanel();

signals:
    void changed();

private:
    void readPanelNow();
    void readPanelAfterSwitch();
    // Reads after `seconds`, then after each of the usual waits from `next` on.
    void rereadAfter(double seconds, std::size_t next);
    void update();

    X11TrayColors* m_trayColors;
    std::unique_ptr<X11PanelColor> m_panel;
    std::shared_ptr<X11DockWindows> m_docks;
    Scheduler& m_scheduler;
    // From the portal: whether the desktop prefers dark; none until it says so.
    std::optional<bool> m_darkScheme;
    std::optional<QColor> m_panelColor;
    DialInk m_ink;
    // The read to come; 0 when none is.
    quint64 m_reread = 0;
};

} // namespace pendril
