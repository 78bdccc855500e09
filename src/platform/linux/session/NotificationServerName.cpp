/*
 * Asks the notification server for its name with one blocking bus call bounded by the timeout. It
 * returns nothing when there is no bus, when the call fails or times out, or when the reply
 * carries no arguments.
 */
#include "NotificationServerName.h"

#include <QDBusMessage>

namespace pendril::NotificationServerName {

std::optional<QString> ask(const QDBusConnection& bus, int timeoutMilliseconds)
{
    if (!bus.isConnected()) {
        return std::nullopt;
    }
    const QString service = QStringLiteral("org.freedesktop.Notifications");
    const QDBusMessage call =
        QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/Notifications"),
                                       service, QStringLiteral("GetServerInformation"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    return reply.arguments().constFirst().toString();
}

} // namespace pendril::NotificationServerName
