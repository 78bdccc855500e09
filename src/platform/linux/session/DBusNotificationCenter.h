#pragma once

#include "PendingNotifications.h"
#include "core/time/Clock.h"
#include "platform/NotificationCenter.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>

#include <memory>
#include <optional>

class QDBusPendingCallWatcher;

namespace pendril {

// Notifications through the desktop's notification server on the session bus. Every call is
// asynchronous, so a server that hangs never holds up the program; an identifier remembers the
// server's id of what it shows, so posting again replaces it and withdrawing closes it.
class DBusNotificationCenter : public QObject, public NotificationCenter {
    Q_OBJECT

public:
    static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString interface = QStringLiteral("org.freedesktop.Notifications");

    // Who the notifications are from, so the server can show the program's name and icon and
    // file them under its desktop entry.
    struct Sender {
        // The desktop-file id without ".desktop"; empty sends no such hint.
        QString desktopEntry;
        // An icon-theme name or a file:// address.
        QString icon;
    };

    // None when the bus is not connected.
    static std::unique_ptr<DBusNotificationCenter> create(const QDBusConnection& bus, Clock clock,
                                                          Sender sender = {});
    // The running program's: its desktop entry, and its icon from the icon theme where it is
    // installed there, else the icon file beside the program.
    static Sender systemSender();

    void setResponseHandler(ResponseHandler handler) override;
    void setCategories(const QList<NotificationCategory>& categories) override;
    void requestAuthorization() override;
    void add(const NotificationRequest& request) override;
    void removePending(const QStringList& identifiers) override;
    void removeDelivered(const QStringList& identifiers) override;
    void recheckTriggers() override;

private slots:
    void handleActionInvoked(uint serverId, const QString& actionKey);
    void handleNotificationClosed(uint serverId, uint reason);

private:
    // What the server shows (or is about to show) under one identifier.
    struct Shown {
        uint serverId = 0;
        bool notifyInFlight = false;
        // The newest content, held back until the server has answered the previous call (so
        // it can replace what that call showed) and the markup question is settled.
        std::optional<NotificationContent> waiting;
        bool closeWhenAnswered = false;
    };

    enum class Capabilities { unknown, asked, known };

    DBusNotificationCenter(const QDBusConnection& bus, Clock clock, Sender sender);

    void deliver(const NotificationRequest& request);
    void pump(const QString& identifier);
    void askCapabilities();
    void sendNotify(const QString& identifier, const NotificationContent& content, uint replacesId);
    void notifyAnswered(const QString& identifier, QDBusPendingCallWatcher* watcher);
    void closeOnServer(uint serverId);
    void forget(const QString& identifier);

    QDBusConnection m_bus;
    Sender m_sender;
    PendingNotifications m_pending;
    ResponseHandler m_handler;
    QHash<QString, QList<NotificationAction>> m_actionsByCategory;
    QHash<QString, Shown> m_shown;
    QHash<uint, QString> m_identifierByServerId;
    // In the order they were posted, so the first answer sends them in that order.
    QStringList m_awaitingCapabilities;
    Capabilities m_capabilities = Capabilities::unknown;
    bool m_bodyMarkup = true;
};

} // namespace pendril
