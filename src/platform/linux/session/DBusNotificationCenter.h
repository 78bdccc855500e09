#pragma once

#include "PendingNotifications.h"
#include "core/time/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/linux/work/BusSignalGate.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QSet>

#include <memory>
#include <mutex>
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

    // None when the bus is not connected. `guard` is for tests.
    static std::unique_ptr<DBusNotificationCenter> create(const QDBusConnection& bus, Clock clock,
                                                          Sender sender = {},
                                                          BusSignalGate::FloodGuard guard = {});
    // The running program's: its desktop entry, and its icon from the icon theme where it is
    // installed there, else the icon file beside the program.
    static Sender systemSender();
    ~DBusNotificationCenter() override;
    DBusNotificationCenter(const DBusNotificationCenter&) = delete;
    DBusNotificationCenter& operator=(const DBusNotificationCenter&) = delete;

    void setResponseHandler(ResponseHandler handler) override;
    void setCategories(const QList<NotificationCategory>& categories) override;
    void requestAuthorization() override;
    void add(const NotificationRequest& request) override;
    void removePending(const QStringList& identifiers) override;
    void removeDelivered(const QStringList& identifiers) override;
    void recheckTriggers() override;

private:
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

    // What the server's signals may be about, as the thread that sorts them sees it: the
    // server's ids of what this program shows, and whether an id is yet to be learnt.
    struct Ours {
        mutable std::mutex mutex;
        QSet<uint> serverIds;
        int answersAwaited = 0;

        bool concerns(uint serverId) const;
    };

    DBusNotificationCenter(const QDBusConnection& bus, Clock clock, Sender sender,
                           BusSignalGate::FloodGuard guard);

    void deliver(const NotificationRequest& request);
    void pump(const QString& identifier);
    void askCapabilities();
    void sendNotify(const QString& identifier, const NotificationContent& content, uint replacesId);
    void notifyAnswered(const QString& identifier, QDBusPendingCallWatcher* watcher);
    void closeOnServer(uint serverId);
    void forget(const QString& identifier);
    // Hands the ids of what is shown to the thread that sorts the server's signals.
    void tellGate();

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
    const std::shared_ptr<Ours> m_ours = std::make_shared<Ours>();
    // Made last, gone first: nothing is handed over once the rest is gone.
    std::unique_ptr<BusSignalGate> m_signals;
};

} // namespace pendril
