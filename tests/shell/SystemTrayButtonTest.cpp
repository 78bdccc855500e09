// Runs under a virtual X server and a private session bus (xvfb-run, dbus-run-session) with a
// fake tray host: a StatusNotifierWatcher served from its own thread and connection, so every
// registration, click and update crosses the bus as a real message.

#include "shell/SystemTrayButton.h"

#include "ModelFixture.h"
#include "shell/StatusItemController.h"
#include "support/EventLoop.h"
#include "support/MemoryDefaults.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QMutex>
#include <QThread>

using namespace pendril;
using Status = MenuBarLabel::Inputs::Status;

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

// Counts an item's update signals.
class SignalCounter : public QObject {
    Q_OBJECT

public:
    int count = 0;

public slots:
    void received() { ++count; }
};

namespace {

const QString itemPath = QStringLiteral("/StatusNotifierItem");
const QString itemInterface = QStringLiteral("org.kde.StatusNotifierItem");

// The watcher on a thread of its own: the tray asks it questions with blocking calls.
struct TrayHost {
    QThread thread;
    FakeStatusNotifierWatcher* watcher = new FakeStatusNotifierWatcher;
    QDBusConnection connection =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("tray-host"));

    TrayHost()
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
        connection.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        thread.quit();
        thread.wait();
    }

    // Calls the item without blocking, since the item answers on this thread.
    QDBusMessage call(const QString& service, const QString& interface, const QString& method,
                      const QVariantList& arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, itemPath, interface, method);
        message.setArguments(arguments);
        QDBusPendingCallWatcher pending(connection.asyncCall(message));
        EXPECT_TRUE(test::waitUntil([&] { return pending.isFinished(); }));
        return pending.reply();
    }

    QString toolTipTitle(const QString& service)
    {
        const QDBusMessage reply =
            call(service, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                 {itemInterface, QStringLiteral("ToolTip")});
        if (reply.type() != QDBusMessage::ReplyMessage) {
            return reply.errorMessage();
        }
        const QDBusArgument tip =
            qvariant_cast<QDBusVariant>(reply.arguments().at(0)).variant().value<QDBusArgument>();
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
};

class FixedContent : public QWidget {
public:
    QSize sizeHint() const override { return {340, 520}; }
};

} // namespace

TEST(SystemTrayButton, RegistersTogglesOnActivateAndSendsAnIconOnlyForANewLabel)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
    TrayHost host;
    test::ModelFixture state;
    AppModel model(state.environment());
    WindowCoordinator windows(model, *state.defaults);
    MenuBarLabel::Inputs inputs{
        Phase::focus, Status::running, 1499, 1500, MenuBarDisplay::iconAndTime, false};
    StatusItemController controller({{}, [&] { return inputs; }}, windows,
                                    std::make_unique<SystemTrayButton>(), new FixedContent);

    ASSERT_TRUE(test::waitUntil([&] { return !host.watcher->items().isEmpty(); }));
    const QString item = host.watcher->items().constFirst();
    EXPECT_EQ(host.toolTipTitle(item), QStringLiteral("Pendril, Focus, 24:59 remaining"));

    // A click in the tray (Activate) opens the panel; the next one closes it.
    host.call(item, itemInterface, QStringLiteral("Activate"), {0, 0});
    EXPECT_TRUE(test::waitUntil([&] { return controller.panel().isVisible(); }));
    host.call(item, itemInterface, QStringLiteral("Activate"), {0, 0});
    EXPECT_TRUE(test::waitUntil([&] { return !controller.panel().isVisible(); }));

    SignalCounter icons;
    SignalCounter toolTips;
    ASSERT_TRUE(host.connection.connect(item, itemPath, itemInterface, QStringLiteral("NewIcon"),
                                        &icons, SLOT(received())));
    ASSERT_TRUE(host.connection.connect(item, itemPath, itemInterface, QStringLiteral("NewToolTip"),
                                        &toolTips, SLOT(received())));

    // One second on: the clock in the icon changes, so one new icon and a new tooltip.
    inputs.remaining = 1498;
    controller.scheduleUpdate();
    EXPECT_TRUE(test::waitUntil([&] { return icons.count == 1 && toolTips.count >= 1; }));
    EXPECT_EQ(host.toolTipTitle(item), QStringLiteral("Pendril, Focus, 24:58 remaining"));

    // Icon only: the dial stays on its step, so passes send no icon at all.
    inputs.display = MenuBarDisplay::iconOnly;
    controller.scheduleUpdate();
    EXPECT_TRUE(test::waitUntil([&] { return icons.count == 2; }));
    for (const double remaining : {1497.0, 1496.0}) {
        inputs.remaining = remaining;
        controller.scheduleUpdate();
        test::runEventLoop(100);
    }
    EXPECT_EQ(host.toolTipTitle(item), QStringLiteral("Pendril, Focus, 24:56 remaining"));
    EXPECT_EQ(icons.count, 2);
}

#include "SystemTrayButtonTest.moc"
