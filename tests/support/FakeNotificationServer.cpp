/*
 * Exports the slots under the notification service's name and records each Notify, answering it
 * with an id; while holdReplies is set, the answer is kept back until answerHeldCalls() sends
 * every held reply at once.
 */
#include "FakeNotificationServer.h"

namespace pendril::test {

FakeNotificationServer::FakeNotificationServer(const QDBusConnection& connection)
    : m_connection(connection)
{
}

bool FakeNotificationServer::publish()
{
    return m_connection.registerObject(path, this, QDBusConnection::ExportAllSlots) &&
           m_connection.registerService(service);
}

void FakeNotificationServer::withdraw()
{
    m_connection.unregisterService(service);
    m_connection.unregisterObject(path);
}

void FakeNotificationServer::answerHeldCalls()
{
    for (const auto& [message, id] : std::as_const(m_held)) {
        // Replies in arrival order with the id each call was given, then forgets them, so a second
        // call sends nothing again.
        m_connection.send(message.createReply(QVariant::fromValue(id)));
    }
    m_held.clear();
}

uint FakeNotificationServer::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                    const QString& summary, const QString& body,
                                    const QStringList& actions, const QVariantMap& hints,
                                    int expireTimeout)
{
    // A nonzero replacesId comes back unchanged; otherwise the counter steps, so the first fresh
    // call gets 41 and the next 42.
    const uint id = replacesId != 0 ? replacesId : ++m_lastId;
    notifies.append(
        {appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout, id});
    if (holdReplies) {
        setDelayedReply(true);
        m_held.append({message(), id});
    }
    return id;
}

} // namespace pendril::test
