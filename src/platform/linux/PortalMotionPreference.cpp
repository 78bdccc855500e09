#include "PortalMotionPreference.h"

#include "PortalValue.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace pendril {

std::unique_ptr<MotionPreference> makeDesktopMotionPreference(const QDBusConnection& bus)
{
    return std::make_unique<PortalMotionPreference>(bus);
}

PortalMotionPreference::PortalMotionPreference(const QDBusConnection& bus, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
{
    if (!m_bus.isConnected()) {
        return;
    }
    // A signal hook made before the argument type is known never matches: register it first.
    qRegisterMetaType<QDBusVariant>();
    m_bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                  SLOT(handleSettingChanged(QString, QString, QDBusVariant)));

    QDBusMessage message =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    message << settingsNamespace << key;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *call;
                if (!reply.isError()) {
                    take(reply.value().variant());
                }
            });
}

void PortalMotionPreference::handleSettingChanged(const QString& name, const QString& settingKey,
                                                  const QDBusVariant& value)
{
    if (name == settingsNamespace && settingKey == key) {
        take(value.variant());
    }
}

void PortalMotionPreference::take(const QVariant& value)
{
    const QVariant plain = unwrapPortalValue(value);
    // Anything but a boolean leaves the value as it was: a desktop that stores something else
    // under this key is not asking for less motion.
    if (plain.userType() != QMetaType::Bool) {
        return;
    }
    const bool reduce = !plain.toBool();
    if (reduce != m_reduceMotion) {
        m_reduceMotion = reduce;
        emit reduceMotionChanged();
    }
}

} // namespace pendril
