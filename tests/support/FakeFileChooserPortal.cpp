/*
 * Stands in for the desktop portal's file chooser on a session-bus connection of its own. OpenFile
 * and SaveFile both go through take(), which records the call in `calls`, works out the request
 * handle and answers in the way `answer` chooses. For a path answer it exports a FakePortalRequest
 * whose Close lands in `closed`. The test then sends that request's Response with respond() or
 * respondWith(), and after leave() only publish() brings the portal back on a fresh connection.
 */
#include "FakeFileChooserPortal.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace pendril::test {

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

} // namespace

FakePortalRequest::FakePortalRequest(QString handle, QStringList& closed)
    : m_handle(std::move(handle))
    , m_closed(closed)
{
}

void FakePortalRequest::Close()
{
    // m_closed refers to the portal's `closed` list, and the portal keeps each request alive in
    // m_requests.
    m_closed << m_handle;
}

FakeFileChooserPortal::FakeFileChooserPortal(const QString& connectionName)
    : m_name(connectionName)
    , m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
{
}

FakeFileChooserPortal::~FakeFileChooserPortal()
{
    // The recorded handles, service and path are let go before the named connection is dropped.
    for (const Call& call : std::as_const(calls)) {
        m_connection.unregisterObject(call.handle);
    }
    m_connection.unregisterService(service);
    m_connection.unregisterObject(path);
    QDBusConnection::disconnectFromBus(m_name);
}

void FakeFileChooserPortal::leave()
{
    // Destroying the request objects here removes what they exported.
    m_requests.clear();
    QDBusConnection::disconnectFromBus(m_name);
    // The connection closes with its last holder.
    m_connection = QDBusConnection(QStringLiteral("no connection"));
}

bool FakeFileChooserPortal::publish()
{
    // After leave() the connection is unconnected, so this makes a new one, which gets a new
    // unique name.
    if (!m_connection.isConnected()) {
        m_connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_name);
    }
    return m_connection.registerObject(path, this, QDBusConnection::ExportAllSlots) &&
           m_connection.registerService(service);
}

bool FakeFileChooserPortal::respond(uint code, const QVariantMap& results)
{
    // Fails when nothing was called; otherwise it answers on the last call's handle, whatever that
    // call was answered with.
    return !calls.isEmpty() &&
           respondWith(calls.constLast().handle, {code, QVariant::fromValue(results)});
}

bool FakeFileChooserPortal::respondWith(const QString& handle, const QList<QVariant>& arguments)
{
    QDBusMessage signal =
        QDBusMessage::createSignal(handle, requestInterface, QStringLiteral("Response"));
    signal.setArguments(arguments);
    return m_connection.send(signal);
}

QDBusObjectPath FakeFileChooserPortal::OpenFile(const QString& parentWindow, const QString& title,
                                                const QVariantMap& options)
{
    return take(QStringLiteral("OpenFile"), parentWindow, title, options);
}

QDBusObjectPath FakeFileChooserPortal::SaveFile(const QString& parentWindow, const QString& title,
                                                const QVariantMap& options)
{
    return take(QStringLiteral("SaveFile"), parentWindow, title, options);
}

QDBusObjectPath FakeFileChooserPortal::take(const QString& method, const QString& parentWindow,
                                            const QString& title, const QVariantMap& options)
{
    QString sender = message().service();
    // A unique name such as ":1.42" becomes "1_42", so the handle is ".../request/1_42/<token>".
    sender.remove(0, 1).replace(u'.', u'_');
    const QString token = options.value(QStringLiteral("handle_token")).toString();
    const QString handle =
        answer == Answer::otherHandle
            ? path + QStringLiteral("/request/old") + QString::number(calls.size())
            : path + QStringLiteral("/request/") + sender + u'/' + token;
    // The call is recorded before any answer, so error and text answers still appear in `calls`.
    calls.append({method, parentWindow, title, options, handle});
    switch (answer) {
    case Answer::error:
        sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                       QStringLiteral("No such method"));
        return {};
    case Answer::text:
        // A delayed reply keeps the empty return value from being sent; the reply carries the
        // handle as a string instead of an object path.
        setDelayedReply(true);
        m_connection.send(message().createReply(QVariant(handle)));
        return {};
    case Answer::handle:
    case Answer::otherHandle:
        break;
    }
    // m_requests owns the object while it is exported.
    auto request = std::make_unique<FakePortalRequest>(handle, closed);
    m_connection.registerObject(handle, request.get(), QDBusConnection::ExportAllSlots);
    m_requests.push_back(std::move(request));
    return QDBusObjectPath(handle);
}

} // namespace pendril::test
