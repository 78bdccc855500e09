#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <utility>

namespace pendril::test {

// One Notify call as the server received it, with the id it answered.
struct ReceivedNotify {
    QString appName;
    uint replacesId;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expireTimeout;
    uint id;
};

// The server side of the desktop notification protocol, recording what it is sent. Export it on
// a connection of its own on a private bus, so every call crosses the bus as a real message.
class FakeNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");

    QStringList capabilities{QStringLiteral("body"), QStringLiteral("actions")};
    QList<ReceivedNotify> notifies;
    QList<uint> closed;
    // While set, Notify calls get no answer until answerHeldCalls().
    bool holdReplies = false;
    // The name the server gives itself.
    QString serverName = QStringLiteral("Fake");

    explicit FakeNotificationServer(const QDBusConnection& connection);

    // Exports the server and takes the well-known name; false when either fails (the name is
    // taken on a desktop's own bus).
    bool publish();
    void withdraw();

    void answerHeldCalls();

public slots:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout);
    void CloseNotification(uint id) { closed.append(id); }
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion)
    {
        vendor = QStringLiteral("Tests");
        version = QStringLiteral("1.0");
        specVersion = QStringLiteral("1.2");
        return serverName;
    }

private:
    QDBusConnection m_connection;
    uint m_lastId = 40;
    QList<std::pair<QDBusMessage, uint>> m_held;
};

} // namespace pendril::test
