#pragma once

#include "platform/EventSounds.h"
#include "platform/MotionPreference.h"
#include "platform/SystemServices.h"
#include "platform/linux/PortalSwitch.h"

#include <QDBusConnection>
#include <QObject>
#include <QPalette>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace pendril {

// The desktop's services around the timer: end sounds from the sound theme (silent while the
// desktop's event sounds are off), Reduce Motion from the settings portal, and the application
// palette for the chosen appearance, which in the system mode follows the portal's colour scheme
// while the desktop states one.
class DesktopSystemServices : public QObject, public SystemServices {
    Q_OBJECT

public:
    // The application palette for a light or a dark scheme.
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

private:
    void takeDesktopScheme(const QVariant& value);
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
    // The palette the application had before the first change, restored when nothing is forced.
    std::optional<QPalette> m_originalPalette;
    bool m_soundFailureLogged = false;
};

// This session's services; `makePalette` as above.
std::unique_ptr<SystemServices>
makeDesktopSystemServices(DesktopSystemServices::PaletteMaker makePalette = {});

} // namespace pendril
