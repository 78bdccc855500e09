/*
 * Gives the application event sounds, the reduced-motion preference and a colour scheme, each
 * drawn from the desktop. Sounds play only while the portal's event-sounds switch is on, and a
 * failure is logged only once. The colour scheme combines the mode the application sets with the
 * scheme the portal reports, falling back to the lightness of the desktop's own palette; apply
 * turns the result into an application palette and, when there is one, a title-bar variant. The
 * portal objects are made only on a connected bus, and the title bars only in a GUI application.
 */
#include "DesktopSystemServices.h"

#include "core/base/Log.h"
#include "platform/linux/portal/PortalMotionPreference.h"
#include "platform/linux/portal/PortalSetting.h"
#include "platform/linux/portal/PortalValue.h"

#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>

namespace pendril {

std::unique_ptr<SystemServices>
makeDesktopSystemServices(DesktopSystemServices::PaletteMaker makePalette)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return std::make_unique<DesktopSystemServices>(
        bus, makeSystemEventSounds(), makeDesktopMotionPreference(bus), std::move(makePalette));
}

// With no palette maker given, basicPalette builds the palettes.
DesktopSystemServices::DesktopSystemServices(const QDBusConnection& bus,
                                             std::unique_ptr<EventSounds> sounds,
                                             std::unique_ptr<MotionPreference> motion,
                                             PaletteMaker makePalette, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
    , m_sounds(std::move(sounds))
    , m_motion(std::move(motion))
    , m_makePalette(makePalette ? std::move(makePalette) : PaletteMaker(&basicPalette))
{
    // In a process without QGuiApplication there are no windows to dress, so m_titleBars stays
    // null and apply skips it.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        m_titleBars = new TitleBarScheme(TitleBarScheme::installedKdeSchemes(), this);
    }
    // Without a bus there is no sound switch, so play treats sounds as on, and no portal scheme,
    // so the palette's lightness decides in system mode.
    if (!m_bus.isConnected()) {
        return;
    }
    m_eventSoundsSwitch = new PortalSwitch(m_bus, soundNamespace, eventSoundsKey, true, this);
    auto* scheme = new PortalSetting(m_bus, appearanceNamespace, colorSchemeKey, this);
    connect(scheme, &PortalSetting::answered, this, &DesktopSystemServices::takeDesktopScheme);
}

void DesktopSystemServices::play(Sound sound)
{
    // No player means silence. A missing switch counts as on; only a switch that reports off mutes
    // the sounds.
    if (!m_sounds || (m_eventSoundsSwitch && !m_eventSoundsSwitch->isOn())) {
        return;
    }
    // Any sound other than focusEnded plays the break-ended event.
    const QString& event = sound == Sound::focusEnded ? focusEndedEvent : breakEndedEvent;
    const std::optional<QString> failure = m_sounds->play(event);
    // A desktop without a sound server fails every time; one line says so.
    if (failure && !m_soundFailureLogged) {
        m_soundFailureLogged = true;
        Log::line(QStringLiteral("could not play the event sound ") + event + QStringLiteral(": ") +
                  *failure);
    }
}

bool DesktopSystemServices::reduceMotion() const
{
    return m_motion && m_motion->reduceMotion();
}

void DesktopSystemServices::setColorScheme(ColorScheme scheme)
{
    m_mode = scheme;
    apply();
}

std::optional<SystemServices::ColorScheme> DesktopSystemServices::fromPortal(const QVariant& value)
{
    // Only an integer, signed or unsigned, counts after unwrapping. 1 gives dark, 2 gives light,
    // and any other number or type gives none, which leaves the choice to the palette's lightness.
    const QVariant plain = unwrapPortalValue(value);
    const int type = plain.userType();
    if (type != QMetaType::UInt && type != QMetaType::Int) {
        return std::nullopt;
    }
    switch (plain.toLongLong()) {
    case 1:
        return ColorScheme::dark;
    case 2:
        return ColorScheme::light;
    default:
        return std::nullopt;
    }
}

QPalette DesktopSystemServices::basicPalette(ColorScheme scheme)
{
    // Qt derives text and shades from the window colour's lightness.
    return scheme == ColorScheme::dark
               ? QPalette(QColor(0x3a, 0x3a, 0x3c), QColor(0x1e, 0x1e, 0x1e))
               : QPalette(QColor(0xf4, 0xf4, 0xf4), QColor(0xff, 0xff, 0xff));
}

void DesktopSystemServices::takeDesktopScheme(const QVariant& value)
{
    const std::optional<ColorScheme> scheme = fromPortal(value);
    // An answer that repeats the scheme already held changes nothing and repaints nothing.
    if (scheme == m_desktopScheme) {
        return;
    }
    m_desktopScheme = scheme;
    // Only the system mode follows the desktop; an explicit dark or light mode ignores portal
    // changes.
    if (m_mode == ColorScheme::system) {
        apply();
    }
}

SystemServices::ColorScheme DesktopSystemServices::schemeOf(const QPalette& palette)
{
    // A dark desktop has light text on a dark window: text lightness 230 against window 40 gives
    // dark.
    const int text = palette.color(QPalette::WindowText).lightness();
    const int window = palette.color(QPalette::Window).lightness();
    return text > window ? ColorScheme::dark : ColorScheme::light;
}

void DesktopSystemServices::apply()
{
    // m_mode stays none until setColorScheme is first called, so portal answers that come earlier
    // only record the desktop's scheme.
    if (!m_mode || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return;
    }
    // The desktop's own palette, as it was before the first scheme was applied: where the portal
    // states no scheme, its lightness tells the desktop's.
    if (!m_desktopPalette) {
        m_desktopPalette = QGuiApplication::palette();
    }
    // In system mode the portal's scheme wins; without one, the palette saved above decides, for
    // example light when its window colour is lighter than its text.
    const ColorScheme wanted =
        *m_mode == ColorScheme::system ? m_desktopScheme.value_or(schemeOf(*m_desktopPalette))
                                       : *m_mode;
    // One palette per switch: asking again for the scheme in force repaints nothing.
    if (wanted == m_applied) {
        return;
    }
    m_applied = wanted;
    QGuiApplication::setPalette(m_makePalette(wanted));
    if (m_titleBars != nullptr) {
        m_titleBars->setVariant(wanted == ColorScheme::dark ? TitleBarScheme::Variant::dark
                                                            : TitleBarScheme::Variant::light);
    }
}

} // namespace pendril
