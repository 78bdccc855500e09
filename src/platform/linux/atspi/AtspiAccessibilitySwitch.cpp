#include "platform/linux/atspi/AtspiAccessibilitySwitch.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>

namespace pendril {

namespace {

const QString service = QStringLiteral("org.a11y.Bus");
const QString path = QStringLiteral("/org/a11y/bus");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString status = QStringLiteral("org.a11y.Status");

} // namespace

AtspiAccessibilitySwitch::AtspiAccessibilitySwitch(const QDBusConnection& sessionBus,
                                                   QObject* parent)
    : AccessibilitySwitch(parent)
    , m_bus(sessionBus)
{
    if (!m_bus.isConnected()) {
        return;
    }
    m_bus.connect(service, path, properties, QStringLiteral("PropertiesChanged"), this,
                  SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    QDBusMessage read =
        QDBusMessage::createMethodCall(service, path, properties, QStringLiteral("GetAll"));
    read << status;
    read.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<QVariantMap> reply = *call;
                if (!reply.isError()) {
                    take(reply.value());
                }
            });
}

void AtspiAccessibilitySwitch::switchOn(
    std::function<void(const std::optional<QString>& error)> done)
{
    if (!m_bus.isConnected()) {
        done(m_bus.lastError().message());
        return;
    }
    QDBusMessage set =
        QDBusMessage::createMethodCall(service, path, properties, QStringLiteral("Set"));
    set << status << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(true));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(set), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, done = std::move(done)](QDBusPendingCallWatcher* call) {
                call->deleteLater();
                const QDBusPendingReply<> reply = *call;
                if (reply.isError()) {
                    done(reply.error().message());
                    return;
                }
                take({{QStringLiteral("IsEnabled"), true}});
                done(std::nullopt);
            });
}

void AtspiAccessibilitySwitch::propertiesChanged(const QString& interface,
                                                 const QVariantMap& changed, const QStringList&)
{
    if (interface == status) {
        take(changed);
    }
}

void AtspiAccessibilitySwitch::take(const QVariantMap& properties)
{
    const bool wasOn = isOn();
    // Toolkits answer for a screen reader as much as for the switch itself.
    for (const auto& [name, flag] :
         {std::pair{QStringLiteral("IsEnabled"), &m_enabled},
          std::pair{QStringLiteral("ScreenReaderEnabled"), &m_screenReader}}) {
        const auto value = properties.constFind(name);
        if (value != properties.constEnd() && value->userType() == QMetaType::Bool) {
            *flag = value->toBool();
        }
    }
    if (isOn() != wasOn) {
        emit changed();
    }
}

} // namespace pendril
