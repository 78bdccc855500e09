/*
 * Shows notifications through the desktop notification server over D-Bus. A request with a trigger
 * waits in m_pending; any other request is delivered at once. Delivery stores the newest content
 * as "waiting" in that identifier's Shown entry. pump then sends it, at most one Notify call per
 * identifier at a time, and only after the server's capabilities are known. Each answer maps the
 * server's id back to our identifier. Signals from the server are filtered off the main thread by
 * a BusSignalGate, which reads a mutex-guarded snapshot (m_ours) that tellGate refreshes after
 * every change to the ids or to the calls in flight.
 */
#include "DBusNotificationCenter.h"

#include "core/base/Log.h"
#include "platform/Resources.h"
#include "platform/linux/work/BusSignalGate.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QUrl>
#include <QVariantMap>

#include <utility>

namespace pendril {

namespace {

const QString appName = QStringLiteral("Pendril");
// Let the server decide how long a notification stays.
constexpr qint32 serverDefaultTimeout = -1;

QString describe(const QDBusError& error)
{
    return error.name() + QStringLiteral(": ") + error.message();
}

} // namespace

std::unique_ptr<NotificationCenter> makeSystemNotificationCenter(Clock clock)
{
    return DBusNotificationCenter::create(QDBusConnection::sessionBus(), std::move(clock),
                                          DBusNotificationCenter::systemSender());
}

// Returns null when the bus is not connected, so callers get no center at all rather than one
// whose calls cannot reach the server.
std::unique_ptr<DBusNotificationCenter>
DBusNotificationCenter::create(const QDBusConnection& bus, Clock clock, Sender sender,
                               BusSignalGate::FloodGuard guard)
{
    if (!bus.isConnected()) {
        return nullptr;
    }
    return std::unique_ptr<DBusNotificationCenter>(
        new DBusNotificationCenter(bus, std::move(clock), std::move(sender), std::move(guard)));
}

DBusNotificationCenter::Sender DBusNotificationCenter::systemSender()
{
    const QString name = QStringLiteral("pendril");
    // The icon starts as the theme name "pendril" and stays that way unless a local file has to
    // replace it.
    Sender sender{QGuiApplication::desktopFileName(), name};
    // Run from the build tree, or installed where the icon theme doesn't look, the theme has no
    // such icon: the file beside the program stands in.
    const bool inTheme = !QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                 QStringLiteral("icons/hicolor/scalable/apps/") +
                                                     name + QStringLiteral(".svg"))
                              .isEmpty();
    if (!inTheme) {
        const QString file = Resources::find(name + QStringLiteral(".svg"));
        if (!file.isEmpty()) {
            sender.icon = QUrl::fromLocalFile(file).toString();
        }
    }
    return sender;
}

DBusNotificationCenter::DBusNotificationCenter(const QDBusConnection& bus, Clock clock,
                                               Sender sender, BusSignalGate::FloodGuard guard)
    : m_bus(bus)
    , m_sender(std::move(sender))
    , m_pending(std::move(clock), [this](const NotificationRequest& request) { deliver(request); })
{
    // Naming the service makes the bus deliver only signals sent by the server that owns it.
    // They are sorted off the main thread: a server that floods signals about notifications of
    // others costs the program next to nothing. A server that floods them is not heard for a
    // while: what it says then of ours is lost, as it would be in a backlog of minutes.
    guard.peer = QStringLiteral("the notification server");
    const QString actionInvoked = QStringLiteral("ActionInvoked");
    const QString notificationClosed = QStringLiteral("NotificationClosed");
    // The filter captures m_ours rather than this, because it runs off the main thread and touches
    // only the Ours state guarded by its mutex.
    m_signals = std::make_unique<BusSignalGate>(
        m_bus,
        QList<BusSignalGate::Signal>{{service, path, interface, actionInvoked, {}},
                                     {service, path, interface, notificationClosed, {}}},
        [ours = m_ours, actionInvoked,
         notificationClosed](const QDBusMessage& message) -> std::optional<QString> {
            const QString signature = message.signature();
            // Checking the signature first ensures that arguments.at(0) and at(1) exist and have
            // the expected types; a signal with the right name but other arguments is dropped.
            const bool action =
                message.member() == actionInvoked && signature == QStringLiteral("us");
            const bool closed =
                message.member() == notificationClosed && signature == QStringLiteral("uu");
            if (!action && !closed) {
                return std::nullopt;
            }
            const QList<QVariant> arguments = message.arguments();
            const uint serverId = arguments.at(0).toUInt();
            // While any Notify is unanswered, the id it will get is not known yet, so every
            // well-formed signal is let through until the answer arrives.
            if (!ours->concerns(serverId)) {
                return std::nullopt;
            }
            // The same news twice is news once.
            return message.member() + u'/' + QString::number(serverId) + u'/' +
                   (action ? arguments.at(1).toString() : QString());
        },
        [this](const QList<QDBusMessage>& kept) {
            for (const QDBusMessage& message : kept) {
                const QList<QVariant> arguments = message.arguments();
                // Only the "us" and "uu" shapes pass the filter, so the signature alone tells an
                // action from a close.
                if (message.signature() == QStringLiteral("us")) {
                    handleActionInvoked(arguments.at(0).toUInt(), arguments.at(1).toString());
                } else {
                    handleNotificationClosed(arguments.at(0).toUInt(), arguments.at(1).toUInt());
                }
            }
        },
        0, std::move(guard));
}

DBusNotificationCenter::~DBusNotificationCenter() = default;

bool DBusNotificationCenter::Ours::concerns(uint serverId) const
{
    const std::lock_guard lock(mutex);
    // Example: with no calls awaited and the ids {7, 9}, a signal about id 8 is dropped.
    return answersAwaited > 0 || serverIds.contains(serverId);
}

// The in-flight count is worked out before the lock is taken, so the gate thread waits only for
// two assignments. Call this after every change to m_identifierByServerId or to notifyInFlight.
void DBusNotificationCenter::tellGate()
{
    int awaited = 0;
    for (const Shown& shown : std::as_const(m_shown)) {
        awaited += shown.notifyInFlight ? 1 : 0;
    }
    const std::lock_guard lock(m_ours->mutex);
    m_ours->serverIds =
        QSet<uint>(m_identifierByServerId.keyBegin(), m_identifierByServerId.keyEnd());
    m_ours->answersAwaited = awaited;
}

void DBusNotificationCenter::setResponseHandler(ResponseHandler handler)
{
    m_handler = std::move(handler);
}

void DBusNotificationCenter::setCategories(const QList<NotificationCategory>& categories)
{
    // The actions are looked up again on each Notify, so new categories affect only notifications
    // sent afterwards.
    m_actionsByCategory.clear();
    for (const NotificationCategory& category : categories) {
        m_actionsByCategory.insert(category.identifier, category.actions);
    }
}

void DBusNotificationCenter::requestAuthorization()
{
    // The server shows whatever it is sent; there is no permission to ask for.
}

void DBusNotificationCenter::add(const NotificationRequest& request)
{
    if (request.triggerSeconds) {
        m_pending.schedule(request);
    } else {
        // Cancelling first stops an earlier scheduled version of the same identifier from
        // replacing this one later.
        m_pending.cancel(request.identifier);
        deliver(request);
    }
}

void DBusNotificationCenter::removePending(const QStringList& identifiers)
{
    for (const QString& identifier : identifiers) {
        m_pending.cancel(identifier);
    }
}

void DBusNotificationCenter::removeDelivered(const QStringList& identifiers)
{
    for (const QString& identifier : identifiers) {
        const auto found = m_shown.find(identifier);
        if (found == m_shown.end()) {
            continue;
        }
        // Dropping the waiting content stops any newer version from being sent.
        found->waiting.reset();
        if (found->notifyInFlight) {
            // The server id is unknown until Notify answers, so notifyAnswered does the close.
            found->closeWhenAnswered = true;
            continue;
        }
        closeOnServer(found->serverId);
        forget(identifier);
    }
}

void DBusNotificationCenter::recheckTriggers()
{
    m_pending.recheck();
}

void DBusNotificationCenter::deliver(const NotificationRequest& request)
{
    // The entry is created on first use. A newer content overwrites an older one still waiting,
    // and clearing closeWhenAnswered undoes a removal that was asked for earlier.
    Shown& shown = m_shown[request.identifier];
    shown.waiting = request.content;
    shown.closeWhenAnswered = false;
    pump(request.identifier);
}

void DBusNotificationCenter::pump(const QString& identifier)
{
    // Until the capabilities are known, each identifier is queued once and its content stays in
    // waiting.
    if (m_capabilities != Capabilities::known) {
        if (!m_awaitingCapabilities.contains(identifier)) {
            m_awaitingCapabilities.append(identifier);
        }
        askCapabilities();
        return;
    }
    const auto found = m_shown.find(identifier);
    if (found == m_shown.end() || found->notifyInFlight || !found->waiting) {
        return;
    }
    const NotificationContent content = *found->waiting;
    found->waiting.reset();
    found->notifyInFlight = true;
    tellGate();
    // The current server id is passed as the id to replace, so a shown notification is updated in
    // place; 0 asks for a new one.
    sendNotify(identifier, content, found->serverId);
}

void DBusNotificationCenter::askCapabilities()
{
    // The asked state stops a second GetCapabilities call while the first is pending.
    if (m_capabilities != Capabilities::unknown) {
        return;
    }
    m_capabilities = Capabilities::asked;
    const QDBusMessage message =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            const QDBusPendingReply<QStringList> reply = *call;
            // Without an answer, escape: a literal "&amp;" is a lesser harm than outside text
            // turned into markup.
            m_bodyMarkup = reply.isError() || reply.value().contains(QStringLiteral("body-markup"));
            m_capabilities = Capabilities::known;
            // The queue is emptied before pumping, so that pump, now seeing the capabilities as
            // known, does not queue anything again.
            const QStringList identifiers = std::exchange(m_awaitingCapabilities, {});
            for (const QString& identifier : identifiers) {
                pump(identifier);
            }
        });
}

void DBusNotificationCenter::sendNotify(const QString& identifier,
                                        const NotificationContent& content, uint replacesId)
{
    QStringList actions;
    for (const NotificationAction& action : m_actionsByCategory.value(content.categoryIdentifier)) {
        // Actions go on the wire as a flat list of identifier and title pairs.
        actions << action.identifier << action.title;
    }
    QVariantMap hints{{QStringLiteral("suppress-sound"), true}};
    if (!m_sender.desktopEntry.isEmpty()) {
        hints.insert(QStringLiteral("desktop-entry"), m_sender.desktopEntry);
    }
    const QString body = m_bodyMarkup ? content.body.toHtmlEscaped() : content.body;

    QDBusMessage message =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // The order of arguments is set by the Notify method: app name, id to replace, icon, summary,
    // body, actions, hints, timeout.
    message << appName << replacesId << m_sender.icon << content.title << body << actions << hints
            << serverDefaultTimeout;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(
        watcher, &QDBusPendingCallWatcher::finished, this,
        [this, identifier](QDBusPendingCallWatcher* call) { notifyAnswered(identifier, call); });
}

void DBusNotificationCenter::notifyAnswered(const QString& identifier,
                                            QDBusPendingCallWatcher* watcher)
{
    watcher->deleteLater();
    const auto found = m_shown.find(identifier);
    if (found == m_shown.end()) {
        return;
    }
    // The id is recorded before any close, so that a close asked for mid-flight names the id the
    // server just gave.
    found->notifyInFlight = false;
    const QDBusPendingReply<uint> reply = *watcher;
    if (reply.isError()) {
        Log::line(QStringLiteral("couldn't show notification ") + identifier +
                  QStringLiteral(": ") + describe(reply.error()));
    } else if (reply.value() != found->serverId) {
        // The id changes on a first show, or when the server gives a new one instead of replacing;
        // an id of 0 is never recorded.
        m_identifierByServerId.remove(found->serverId);
        found->serverId = reply.value();
        if (found->serverId != 0) {
            m_identifierByServerId.insert(found->serverId, identifier);
        }
    }
    tellGate();
    if (found->closeWhenAnswered) {
        closeOnServer(found->serverId);
        forget(identifier);
        return;
    }
    // Content that arrived while the call was in flight is sent now and replaces this one. A
    // failed show with nothing waiting leaves no id, so the entry is dropped.
    if (found->waiting) {
        pump(identifier);
    } else if (found->serverId == 0) {
        forget(identifier);
    }
}

void DBusNotificationCenter::closeOnServer(uint serverId)
{
    // An id of 0 means the server never showed it. The reply to the close is not watched.
    if (serverId == 0) {
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface,
                                                          QStringLiteral("CloseNotification"));
    message << serverId;
    m_bus.asyncCall(message);
}

void DBusNotificationCenter::forget(const QString& identifier)
{
    const auto found = m_shown.find(identifier);
    if (found == m_shown.end()) {
        return;
    }
    m_identifierByServerId.remove(found->serverId);
    m_shown.erase(found);
    tellGate();
}

void DBusNotificationCenter::handleActionInvoked(uint serverId, const QString& actionKey)
{
    const auto found = m_identifierByServerId.constFind(serverId);
    // Ids that are not ours can arrive while an answer is awaited; they are ignored here.
    if (found == m_identifierByServerId.cend() || !m_handler) {
        return;
    }
    m_handler(*found, actionKey);
}

void DBusNotificationCenter::handleNotificationClosed(uint serverId, uint /*reason*/)
{
    const auto found = m_identifierByServerId.constFind(serverId);
    if (found == m_identifierByServerId.cend()) {
        return;
    }
    const QString identifier = *found;
    m_identifierByServerId.erase(found);
    // The entry is kept while a Notify is in flight or content is waiting; with its id cleared,
    // the next send asks the server for a new notification.
    Shown& shown = m_shown[identifier];
    shown.serverId = 0;
    if (!shown.notifyInFlight && !shown.waiting) {
        m_shown.remove(identifier);
    }
    tellGate();
}

} // namespace pendril
