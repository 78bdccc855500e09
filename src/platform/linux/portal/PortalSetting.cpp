#include "PortalSetting.h"

#include "PortalValue.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace pendril {

PortalSetting::PortalSetting(const QDBusConnection& bus, QString settingsNamespace, QString key,
                             QObject* parent)
    : QObject(parent)
    , m_namespace(std::move(settingsNamespace))
    , m_key(std::move(key))
{
    if (!bus.isConnected()) {
        return;
    }
    QDBusConnection connection = bus;
    // A signal hook made before the argument type is known never matches: register it first.
    qRegisterMetaType<QDBusVariant>();
    connection.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                       SLOT(handleSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage message =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    message << m_namespace << m_key;
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *call;
                if (!reply.isError()) {
                    emit answered(unwrapPortalValue(reply.value().variant()));
                }
            });
}

void PortalSetting::handleSettingChanged(const QString& name, const QString& key,
                                         const QDBusVariant& value)
{
    if (name == m_namespace && key == m_key) {
        emit answered(unwrapPortalValue(value.variant()));
    }
}

} // namespace pendril
