/*
 * Follows one boolean desktop setting through the settings portal. It subscribes to
 * SettingChanged, then reads the current value asynchronously, and both answers go through take,
 * which emits changed only when the value flips.
 */
#include "PortalSwitch.h"

#include "PortalMotionPreference.h"
#include "PortalValue.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace pendril {

PortalSwitch::PortalSwitch(const QDBusConnection& bus, QString settingsNamespace, QString key,
                           bool fallback, QObject* parent)
    : QObject(parent)
    , m_namespace(std::move(settingsNamespace))
    , m_key(std::move(key))
    , m_on(fallback)
{
    // Without a bus connection the switch keeps its fallback for good.
    if (!bus.isConnected()) {
        return;
    }
    // A non-const copy is needed, because connect is not const on a bus connection.
    QDBusConnection connection = bus;
    // A signal hook made before the argument type is known never matches: register it first.
    qRegisterMetaType<QDBusVariant>();
    // Subscribing before the first read keeps a change sent while the read is pending from being
    // missed.
    connection.connect(PortalMotionPreference::service, PortalMotionPreference::path,
                       PortalMotionPreference::interface, QStringLiteral("SettingChanged"), this,
                       SLOT(handleSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage message = QDBusMessage::createMethodCall(
        PortalMotionPreference::service, PortalMotionPreference::path,
        PortalMotionPreference::interface, QStringLiteral("Read"));
    message << m_namespace << m_key;
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *call;
                if (!reply.isError()) {
                    take(reply.value().variant());
                }
            });
}

void PortalSwitch::handleSettingChanged(const QString& name, const QString& key,
                                        const QDBusVariant& value)
{
    // Every portal setting change arrives here; those for other namespaces or keys are ignored.
    if (name == m_namespace && key == m_key) {
        take(value.variant());
    }
}

void PortalSwitch::take(const QVariant& value)
{
    const QVariant plain = unwrapPortalValue(value);
    // A desktop that stores something else under the key has said nothing about it.
    if (plain.userType() != QMetaType::Bool || plain.toBool() == m_on) {
        return;
    }
    m_on = plain.toBool();
    emit changed();
}

} // namespace pendril
