#pragma once

#include "platform/EventSounds.h"
#include "platform/MotionPreference.h"
#include "platform/SystemServices.h"
#include "platform/linux/portal/PortalSwitch.h"
#include "platform/linux/x11/TitleBarScheme.h"

#include <QDBusConnection>
#include <QObject>
#include <QPalette>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace pendril {

// The desktop's services around the timer: end sounds from the sound theme (silent while the
// desktop's event sounds are off), Reduce Motion from the settings portal, and the one owner of
// the application palette: the palette of the chosen appearance's scheme, where the system mode
// takes the portal's colour scheme, else the lightness of the desktop's own palette. Widgets
// follow a switch through Qt's palette change events, and the window manager's title bars through
// the windows' scheme hints.
class DesktopSystemServices : public QObject, public SystemServices {
    Q_OBJECT

public:
    // The application palette for a light or a dark scheme (never called with `system`).
    using PaletteMaker = std::function<QPalette(ColorScheme scheme)>;

    static inline const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
    static inline const QString colorSchemeKey = QStringLiteral("color-scheme");
    // The desktop's switch for event sounds; on where the desktop does not say.
    static inline const QString soundNamespace = QStringLiteral("org.gnome.desktop.sound");
    static inline const QString eventSoundsKey = QStringLiteral("event-sounds");
    static inline const QString focusEndedEvent = QStringLiteral("complete");
    static inline const QString breakEndedEvent = QStringLiteral("alarm-clock-elapsed");

    // Without a palette maker, light and dark get Qt's palette derived from a window colour.
    DesktopSystemServices(const QDBusConnection& bus, std::unique_ptr<EventSounds> sounds,
                          std::unique_ptr<MotionPreference> motion, PaletteMaker makePalette = {},
                          QObject* parent = nullptr);

    void play(Sound sound) override;
    bool reduceMotion() const override;
    void setColorScheme(ColorScheme scheme) override;

    // The portal's colour-scheme value: 1 prefers dark, 2 light; anything else states nothing.
    static std::optional<ColorScheme> fromPortal(const QVariant& value);
    static QPalette basicPalette(ColorScheme scheme);
    // Dark when the palette's text is lighter than its window; a palette that reads neither way
    // counts as light.
    static ColorScheme schemeOf(const QPalette& palette);

    // What the portal answered for its colour scheme, at start or on a change.
    void takeDesktopScheme(const QVariant& value);

private:
    void apply();

    QDBusConnection m_bus;
    std::unique_ptr<EventSounds> m_sounds;
    std::unique_ptr<MotionPreference> m_motion;
    // None without a session bus.
    PortalSwitch* m_eventSoundsSwitch = nullptr;
    PaletteMaker m_makePalette;
    // None until the application chooses one: nothing is applied before that.
    std::optional<ColorScheme> m_mode;
    std::optional<ColorScheme> m_desktopScheme;
    // The palette the application had before the first change: the desktop's.
    std::optional<QPalette> m_desktopPalette;
    // The scheme whose palette is in force; none before the first.
    std::optional<ColorScheme> m_applied;
    // None without a GUI application.
    TitleBarScheme* m_titleBars = nullptr;
    bool m_soundFailureLogged = false;
};

// This session's services; `makePalette` as above.
std::unique_ptr<SystemServices>
makeDesktopSystemServices(DesktopSystemServices::PaletteMaker makePalette = {});

} // namespace pendril
