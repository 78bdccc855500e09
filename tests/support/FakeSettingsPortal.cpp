/*
 * Opens a named session-bus connection of its own, exports the Read slot under the portal's name,
 * and sends SettingChanged on request; the destructor gives up the name and the object, then
 * closes the connection.
 */
#include "FakeSettingsPortal.h"

#include <QDBusMessage>

namespace pendril::test {

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

} // namespace

FakeSettingsPortal::FakeSettingsPortal(const QString& connectionName)
    : m_name(connectionName)
    , m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
{
}

FakeSettingsPortal::~FakeSettingsPortal()
{
    m_connection.unregisterService(service);
    m_connection.unregisterObject(path);
    QDBusConnection::disconnectFromBus(m_name);
}

bool FakeSettingsPortal::publish()
{
    // If the object can't be exported, the name is not requested at all.
    return m_connection.registerObject(path, this, QDBusConnection::ExportAllSlots) &&
           m_connection.registerService(service);
}

bool FakeSettingsPortal::announce(const QString& settingsNamespace, const QString& key,
                                  const QVariant& value)
{
    QDBusMessage signal =
        QDBusMessage::createSignal(path, interface, QStringLiteral("SettingChanged"));
    // The value goes out wrapped as a D-Bus variant, after the namespace and the key.
    signal << settingsNamespace << key << QVariant::fromValue(QDBusVariant(value));
    return m_connection.send(signal);
}

QDBusVariant FakeSettingsPortal::Read(const QString& settingsNamespace, const QString& key)
{
    const auto found = values.constFind({settingsNamespace, key});
    if (found == values.constEnd()) {
        // The error reply is sent in place of a return value, so the empty result below never goes
        // out.
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                       QStringLiteral("Requested setting not found"));
        return {};
    }
    // Wrapped twice: the variant handed back holds another variant that holds the value.
    return QDBusVariant(QVariant::fromValue(QDBusVariant(*found)));
}

} // namespace pendril::test
