#pragma once

// A desktop's tray host as a StatusNotifierItem test meets it: the watcher that items register
// with, served from a thread and a bus connection of its own, so every registration, click and
// update crosses the bus as a real message. Run under dbus-run-session, never on a desktop's bus.

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QMutex>
#include <QThread>

namespace pendril::test {

// The tray host's registry, as desktop panels run it.
class FakeStatusNotifierWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_items;
    }

public slots:
    void RegisterStatusNotifierItem(const QString& service)
    {
        const QMutexLocker lock(&m_mutex);
        // An item may register by its object path: the service is then the caller's.
        m_items.append(service.startsWith(QLatin1Char('/')) ? message().service() : service);
    }
    void RegisterStatusNotifierHost(const QString&) {}

private:
    mutable QMutex m_mutex;
    QStringList m_items;
};

// Counts the signals it is connected to.
class SignalCounter : public QObject {
    Q_OBJECT

public:
    int count = 0;
    QVariantList lastArguments;

public slots:
    void received() { ++count; }
    void receivedLabel(const QString& label, const QString& guide)
    {
        ++count;
        lastArguments = {label, guide};
    }
};

struct TrayHost {
    static inline const QString itemPath = QStringLiteral("/StatusNotifierItem");
    static inline const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");

    QString name;
    QThread thread;
    FakeStatusNotifierWatcher* watcher = new FakeStatusNotifierWatcher;
    QDBusConnection connection;

    explicit TrayHost(const QString& connectionName = QStringLiteral("tray-host"))
        : name(connectionName)
        , connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
    {
        watcher->moveToThread(&thread);
        QObject::connect(&thread, &QThread::finished, watcher, &QObject::deleteLater);
        thread.start();
        EXPECT_TRUE(connection.registerObject(QStringLiteral("/StatusNotifierWatcher"), watcher,
                                              QDBusConnection::ExportAllSlots |
                                                  QDBusConnection::ExportAllProperties));
        EXPECT_TRUE(connection.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")))
            << "run under dbus-run-session, not on a desktop's bus";
    }
    ~TrayHost()
    {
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
