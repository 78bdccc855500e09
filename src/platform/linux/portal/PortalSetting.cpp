/*
 * Reads one portal setting asynchronously at start and again after a flood's pause, and hears its
 * SettingChanged signals through a BusSignalGate that keeps only matching messages. Both paths end
 * in take, which answers a value only when it differs from the last one in value or in type.
 */
#include "PortalSetting.h"

#include "PortalValue.h"
#include "platform/linux/work/BusSignalGate.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace pendril {

PortalSetting::PortalSetting(const QDBusConnection& bus, QString settingsNamespace, QString key,
                             QObject* parent, BusSignalGate::FloodGuard guard)
    : QObject(parent)
    , m_namespace(std::move(settingsNamespace))
    , m_key(std::move(key))
    , m_bus(bus)
{
    // Without a connection neither the gate nor the first read is set up, so every counter stays
    // 0.
    if (!bus.isConnected()) {
        return;
    }
    // What changed while a flood was not heard is read afresh.
    guard.resumed = [this] { read(); };
    guard.peer = QStringLiteral("the desktop's settings portal");
    // The bus passes on only this key's changes; the gate merges a burst of them into one.
    m_changes = std::make_unique<BusSignalGate>(
        bus,
        QList<BusSignalGate::Signal>{{service, path, interface, QStringLiteral("SettingChanged"),
                                      QStringList{m_namespace, m_key}}},
        [ns = m_namespace, key = m_key](const QDBusMessage& message) -> std::optional<QString> {
            const QList<QVariant> arguments = message.arguments();
            // The signature is checked first, so the indexed reads run only on three arguments;
            // other namespaces or keys are dropped.
            if (message.signature() != QStringLiteral("ssv") || arguments.at(0) != ns ||
                arguments.at(1) != key) {
                return std::nullopt;
            }
            return QString();
        },
        [this](const QList<QDBusMessage>& kept) {
            // Only the newest message of a burst matters: its third argument, the variant, is
            // unwrapped and taken.
            take(unwrapPortalValue(
                qvariant_cast<QDBusVariant>(kept.constLast().arguments().at(2)).variant()));
        },
        burstMs, std::move(guard));
    read();
}

void PortalSetting::read()
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    message << m_namespace << m_key;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *call;
                // A failed read, such as one for an unknown key, leaves the setting unanswered.
                if (!reply.isError()) {
                    take(unwrapPortalValue(reply.value().variant()));
                }
            });
}

PortalSetting::~PortalSetting() = default;

quint64 PortalSetting::changesHeard() const
{
    return m_changes ? m_changes->heard() : 0;
}

quint64 PortalSetting::burstsTaken() const
{
    return m_changes ? m_changes->handedOver() : 0;
}

quint64 PortalSetting::floodPauses() const
{
    return m_changes ? m_changes->floodPauses() : 0;
}

void PortalSetting::take(const QVariant& value)
{
    // QVariant may find values of different types equal, so the type is compared too, and a value
    // of a new type still counts as a change.
    if (m_last && *m_last == value && m_last->metaType() == value.metaType()) {
        return;
    }
    m_last = value;
    emit answered(value);
}

} // namespace pendril
