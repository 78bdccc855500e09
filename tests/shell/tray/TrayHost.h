#pragma once

// A desktop's tray host as a StatusNotifierItem test meets it: the watcher that items register
// with, served from a thread and a bus connection of its own, so every registration, click and
// update crosses the bus as a real message. Run under dbus-run-session, never on a desktop's bus.

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVariant>
#include <QMutex>
#include <QSemaphore>
#include <QThread>

namespace pendril::test {

// The tray host's registry, as desktop panels run it. Like the real hosts, it lists an item only
// once it has read it and found a menu there (hosts that show menus drop an item without one),
// and it says whether a host is registered.
class FakeStatusNotifierWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    // `quiet`: lists an item without announcing it, as the Ayatana service does. `needsMenu`:
    // drops an item without a menu. `stalls`: refuses every registration, then answers nothing
    // more until unstalled, as a hung panel.
    FakeStatusNotifierWatcher(QDBusConnection bus, bool host, bool quiet, bool needsMenu,
                              bool stalls)
        : m_bus(std::move(bus))
        , m_host(host)
        , m_quiet(quiet)
        , m_needsMenu(needsMenu)
        , m_stalls(stalls)
    {
    }

    bool isHostRegistered() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_host;
    }
    int protocolVersion() const { return 0; }
    QStringList items() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_items;
    }
    // The items it read and dropped.
    QStringList refused() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_refused;
    }
    // What each registration named, as given.
    QStringList registrations() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_registrations;
    }
    // Lets a stalled watcher answer again (from any thread).
    void unstall() { m_stall.release(); }

public slots:
    void RegisterStatusNotifierItem(const QString& service)
    {
        {
            const QMutexLocker lock(&m_mutex);
            m_registrations.append(service);
        }
        if (m_stalls) {
            sendErrorReply(QDBusError::Failed, QStringLiteral("not now"));
            m_stall.acquire();
            return;
        }
        // An item may register by its object path: the service is then the caller's.
        const bool byPath = service.startsWith(QLatin1Char('/'));
        const QString name = byPath ? message().service() : service;
        const QString path = byPath ? service : QStringLiteral("/StatusNotifierItem");
        {
            const QMutexLocker lock(&m_mutex);
            if (m_holding) {
                m_held.append({name, path});
                return;
            }
        }
        // Read after the reply, as hosts do.
        QMetaObject::invokeMethod(
            this, [this, name, path] { read(name, path); }, Qt::QueuedConnection);
    }
    // Holds the reading of new items until let go, as a host busy starting with the session.
    void hold()
    {
        const QMutexLocker lock(&m_mutex);
        m_holding = true;
    }
    void letGo()
    {
        QList<std::pair<QString, QString>> held;
        {
            const QMutexLocker lock(&m_mutex);
            m_holding = false;
            held = std::exchange(m_held, {});
        }
        for (const auto& [name, path] : held) {
            read(name, path);
        }
    }
    void RegisterStatusNotifierHost(const QString&)
    {
        {
            const QMutexLocker lock(&m_mutex);
            m_host = true;
        }
        emit StatusNotifierHostRegistered();
    }
    void unlist(const QString& item)
    {
        {
            const QMutexLocker lock(&m_mutex);
            m_items.removeAll(item);
        }
        emit StatusNotifierItemUnregistered(item);
    }

signals:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierItemUnregistered(const QString& item);
    void StatusNotifierHostRegistered();

private:
    void read(const QString& name, const QString& path)
    {
        QDBusMessage get = QDBusMessage::createMethodCall(
            name, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Menu");
        const QDBusMessage menu = m_bus.call(get, QDBus::Block, 10000);
        const QString menuPath =
            menu.type() == QDBusMessage::ReplyMessage
                ? qvariant_cast<QDBusObjectPath>(
                      qvariant_cast<QDBusVariant>(menu.arguments().value(0)).variant())
                      .path()
                : QString();
        bool hasMenu = false;
        if (!menuPath.isEmpty() && menuPath != QLatin1String("/NO_DBUSMENU")) {
            QDBusMessage layout = QDBusMessage::createMethodCall(
                name, menuPath, QStringLiteral("com.canonical.dbusmenu"),
                QStringLiteral("GetLayout"));
            layout << 0 << -1 << QStringList();
            hasMenu = m_bus.call(layout, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
        }
        const QString item = name + path;
        const bool taken = hasMenu || !m_needsMenu;
        {
            const QMutexLocker lock(&m_mutex);
            (taken ? m_items : m_refused).append(item);
        }
        if (taken && !m_quiet) {
            emit StatusNotifierItemRegistered(item);
        }
    }

    QDBusConnection m_bus;
    mutable QMutex m_mutex;
    bool m_host;
    const bool m_quiet;
    const bool m_needsMenu;
    const bool m_stalls;
    QSemaphore m_stall;
    QStringList m_registrations;
    bool m_holding = false;
    QList<std::pair<QString, QString>> m_held;
    QStringList m_items;
    QStringList m_refused;
};

// Counts the signals it is connected to.
class SignalCounter : public QObject {
    Q_OBJECT

public:
    int count = 0;
    QVariantList lastArguments;

public slots:
    void received() { ++count; }
    void receivedMessage(const QDBusMessage& message)
    {
        ++count;
        lastArguments = message.arguments();
    }
    void receivedLabel(const QString& label, const QString& guide)
    {
        ++count;
        lastArguments = {label, guide};
    }
};

// How the watcher's name is taken: as the first panel does, or over another panel that holds it
// and lets it go (one panel taking over from another, without a gap).
enum class WatcherClaim { first, takeOver };

struct TrayHostOptions {
    // A host is registered from the start.
    bool host = true;
    WatcherClaim claim = WatcherClaim::first;
    // Lists items without announcing them.
    bool quiet = false;
    // Drops an item without a menu, as the indicator hosts do.
    bool needsMenu = true;
    // Refuses every registration and then hangs (see FakeStatusNotifierWatcher).
    bool stalls = false;
};

struct TrayHost {
    static inline const QString itemPath = QStringLiteral("/StatusNotifierItem");
    static inline const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");

    QString name;
    QThread thread;
    QDBusConnection connection;
    FakeStatusNotifierWatcher* watcher;

    using Claim = WatcherClaim;
    using Options = TrayHostOptions;

    explicit TrayHost(const QString& connectionName = QStringLiteral("tray-host"),
                      Options options = {})
        : name(connectionName)
        , connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
        , watcher(new FakeStatusNotifierWatcher(connection, options.host, options.quiet,
                                                options.needsMenu, options.stalls))
    {
        // Exported first: the bus relays the signals through a child it gives the object, which
        // moves to the thread with it.
        EXPECT_TRUE(connection.registerObject(QStringLiteral("/StatusNotifierWatcher"), watcher,
                                              QDBusConnection::ExportAllSlots |
                                                  QDBusConnection::ExportAllSignals |
                                                  QDBusConnection::ExportAllProperties));
        watcher->moveToThread(&thread);
        QObject::connect(&thread, &QThread::finished, watcher, &QObject::deleteLater);
        thread.start();
        // Held so that a successor may take it over.
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> claimed =
            connection.interface()->registerService(
                QStringLiteral("org.kde.StatusNotifierWatcher"),
                options.claim == Claim::first ? QDBusConnectionInterface::DontQueueService
                                              : QDBusConnectionInterface::ReplaceExistingService,
                QDBusConnectionInterface::AllowReplacement);
        EXPECT_TRUE(claimed.isValid() &&
                    claimed.value() == QDBusConnectionInterface::ServiceRegistered)
            << "run under dbus-run-session, not on a desktop's bus";
    }
    ~TrayHost()
    {
        watcher->unstall();
        connection.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        connection.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        QDBusConnection::disconnectFromBus(name);
        thread.quit();
        thread.wait();
    }
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

    // Calls the item without blocking, since the item answers on this thread.
    QDBusMessage call(const QString& service, const QString& interface, const QString& method,
                      const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, itemPath, interface, method);
        message.setArguments(arguments);
        QDBusPendingCallWatcher pending(connection.asyncCall(message));
        EXPECT_TRUE(waitUntil([&] { return pending.isFinished(); }));
        return pending.reply();
    }

    // One property of the item, unwrapped. A reply comes after every signal the item sent
    // before it, so reading one also lets those arrive.
    QVariant property(const QString& service, const QString& name)
    {
        const QDBusMessage reply = call(service, QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("Get"), {itemInterface, name});
        if (reply.type() != QDBusMessage::ReplyMessage) {
            return reply.errorMessage();
        }
        return qvariant_cast<QDBusVariant>(reply.arguments().at(0)).variant();
    }

    // The names of the item's properties.
    QStringList propertyNames(const QString& service)
    {
        const QDBusMessage reply = call(service, QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("GetAll"), {itemInterface});
        return qdbus_cast<QVariantMap>(reply.arguments().value(0)).keys();
    }

    QString toolTipTitle(const QString& service)
    {
        const QDBusArgument tip =
            property(service, QStringLiteral("ToolTip")).value<QDBusArgument>();
        QString iconName;
        QString title;
        QString text;
        tip.beginStructure();
        tip >> iconName;
        tip.beginArray();
        while (!tip.atEnd()) {
            int width = 0;
            int height = 0;
            QByteArray pixels;
            tip.beginStructure();
            tip >> width >> height >> pixels;
            tip.endStructure();
        }
        tip.endArray();
        tip >> title >> text;
        tip.endStructure();
        return title;
    }

    bool listen(const QString& service, const char* name, SignalCounter& counter, const char* slot)
    {
        return connection.connect(service, itemPath, itemInterface, QLatin1String(name), &counter,
                                  slot);
    }
};

} // namespace pendril::test
