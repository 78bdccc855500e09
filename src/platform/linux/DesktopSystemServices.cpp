#include "DesktopSystemServices.h"

#include "PortalMotionPreference.h"
#include "PortalValue.h"
#include "core/base/Log.h"

#include <QColor>
#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>

namespace pendril {

std::unique_ptr<SystemServices>
makeDesktopSystemServices(DesktopSystemServices::PaletteMaker makePalette)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return std::make_unique<DesktopSystemServices>(
        bus, makeSystemEventSounds(), makeDesktopMotionPreference(bus), std::move(makePalette));
}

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
    if (!m_bus.isConnected()) {
        return;
    }
    m_eventSoundsSwitch = new PortalSwitch(m_bus, soundNamespace, eventSoundsKey, true, this);
    // A signal hook made before the argument type is known never matches: register it first.
    qRegisterMetaType<QDBusVariant>();
    m_bus.connect(PortalMotionPreference::service, PortalMotionPreference::path,
                  PortalMotionPreference::interface, QStringLiteral("SettingChanged"), this,
                  SLOT(handleSettingChanged(QString, QString, QDBusVariant)));
    // Asynchronous, so a missing or hung portal never holds up the start.
    QDBusMessage message = QDBusMessage::createMethodCall(
        PortalMotionPreference::service, PortalMotionPreference::path,
        PortalMotionPreference::interface, QStringLiteral("Read"));
    message << appearanceNamespace << colorSchemeKey;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *call;
                if (!reply.isError()) {
                    takeDesktopScheme(reply.value().variant());
                }
            });
}

void DesktopSystemServices::play(Sound sound)
{
    if (!m_sounds || (m_eventSoundsSwitch && !m_eventSoundsSwitch->isOn())) {
        return;
    }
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

void DesktopSystemServices::handleSettingChanged(const QString& name, const QString& key,
                                                 const QDBusVariant& value)
{
    if (name == appearanceNamespace && key == colorSchemeKey) {
        takeDesktopScheme(value.variant());
    }
}

void DesktopSystemServices::takeDesktopScheme(const QVariant& value)
{
    const std::optional<ColorScheme> scheme = fromPortal(value);
    if (scheme == m_desktopScheme) {
        return;
    }
    m_desktopScheme = scheme;
    if (m_mode == ColorScheme::system) {
        apply();
    }
}

void DesktopSystemServices::apply()
{
    if (!m_mode || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return;
    }
    if (!m_originalPalette) {
        m_originalPalette = QGuiApplication::palette();
    }
    const ColorScheme wanted =
        *m_mode == ColorScheme::system ? m_desktopScheme.value_or(ColorScheme::system) : *m_mode;
    QGuiApplication::setPalette(wanted == ColorScheme::system ? *m_originalPalette
                                                              : m_makePalette(wanted));
}

} // namespace pendril
