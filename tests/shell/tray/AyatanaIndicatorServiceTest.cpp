// Runs on a private session bus (dbus-run-session) against a real tray host that needs no
// display: the Ayatana indicator service (ayatana-indicator-application-service), which runs
// the tray for XFCE's indicator plugin and MATE's indicator applet. It reads every item that
// registers, drops those it finds wanting, and tells its panels about the rest through its own
// interface, which this test reads as a panel would.

#include "core/base/Log.h"
#include "shell/tray/StatusNotifierButton.h"
#include "shell/tray/StatusNotifierItem.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>

using namespace pendril;
using namespace pendril::test;
using State = StatusNotifierRegistration::State;

namespace {

const QString servicePath = QStringLiteral(
    "/usr/libexec/ayatana-indicator-application/ayatana-indicator-application-service");
const QString serviceName = QStringLiteral("org.ayatana.indicator.application");

// A busy machine may take its time to start the service and read the item.
constexpr int patienceMs = 60000;

// One item as the service hands it to its panels.
struct Application {
    QString iconName;
    QString address;
    QString menu;
    QString iconPath;
    QString label;
    QString guide;
    QString title;
};

class IndicatorService {
public:
    IndicatorService() { start(); }
    ~IndicatorService() { stop(); }
    IndicatorService(const IndicatorService&) = delete;
    IndicatorService& operator=(const IndicatorService&) = delete;

    void start()
    {
        m_process.setProgram(servicePath);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start();
        EXPECT_TRUE(m_process.waitForStarted(patienceMs));
        // It takes its two names on two connections, one after the other.
        EXPECT_TRUE(waitUntil(
            [] {
                const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
                return bus->isServiceRegistered(StatusNotifierRegistration::watcherService) &&
                       bus->isServiceRegistered(serviceName);
            },
            patienceMs));
    }
    void stop()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(patienceMs)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // What the service's panels are told, read as they read it.
    QList<Application> applications()
    {
        const QDBusMessage call = QDBusMessage::createMethodCall(
            serviceName, QStringLiteral("/org/ayatana/indicator/application/service"),
            QStringLiteral("org.ayatana.indicator.application.service"),
            QStringLiteral("GetApplications"));
        QDBusPendingCallWatcher pending(QDBusConnection::sessionBus().asyncCall(call));
        EXPECT_TRUE(waitUntil([&] { return pending.isFinished(); }, patienceMs));
        const QDBusMessage reply = pending.reply();
        QList<Application> found;
        if (reply.type() != QDBusMessage::ReplyMessage) {
            ADD_FAILURE() << reply.errorMessage().toStdString();
            return found;
        }
        const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            Application application;
            int position = 0;
            QDBusObjectPath menu;
            QString accessibleDescription;
            QString hint;
            list.beginStructure();
            list >> application.iconName >> position >> application.address >> menu >>
                application.iconPath >> application.label >> application.guide >>
                accessibleDescription >> hint >> application.title;
            list.endStructure();
            application.menu = menu.path();
            found.append(application);
        }
        list.endArray();
        return found;
    }

    std::optional<Application> find(const QString& address)
    {
        for (const Application& application : applications()) {
            if (application.address == address) {
                return application;
            }
        }
        return std::nullopt;
    }

private:
    QProcess m_process;
};

// An indicator panel on a connection of its own: it reads the menu of each item the service
// hands it, as the panels' indicator plugin does when it puts the item up.
class IndicatorPanel {
public:
    IndicatorPanel()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name))
    {
    }
    ~IndicatorPanel() { QDBusConnection::disconnectFromBus(name); }
    IndicatorPanel(const IndicatorPanel&) = delete;
    IndicatorPanel& operator=(const IndicatorPanel&) = delete;

    bool putUp(const Application& application)
    {
        QDBusMessage layout = QDBusMessage::createMethodCall(
            application.address, application.menu, QStringLiteral("com.canonical.dbusmenu"),
            QStringLiteral("GetLayout"));
        layout << 0 << -1 << QStringList();
        QDBusPendingCallWatcher pending(m_bus.asyncCall(layout));
        return waitUntil([&] { return pending.isFinished(); }, patienceMs) &&
               pending.reply().type() == QDBusMessage::ReplyMessage;
    }

private:
    static inline const QString name = QStringLiteral("indicator-panel");
    QDBusConnection m_bus;
};

ButtonLook runningLook(const QString& clock)
{
    ButtonLook look;
    look.image = QImage(4, 4, QImage::Format_ARGB32_Premultiplied);
    look.title = clock;
    look.text = QStringLiteral(" ") + clock;
    look.position = ImagePosition::imageLeading;
    look.dial = {0.5, DialGlyph::State::Style::running, false};
    return look;
}

} // namespace

TEST(AyatanaIndicatorService, TakesTheItemWithItsLabelAndMenuAndAgainAfterARestart)
{
    ASSERT_TRUE(QFileInfo(servicePath).isExecutable())
        << "install ayatana-indicator-application (scripts/install-deps)";
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
    IndicatorService service;
    const std::unique_ptr<Scheduler> scheduler = makeSystemScheduler();
    QTemporaryDir icons;
    QMenu menu;
    menu.addAction(QStringLiteral("Open Pendril"));
    StatusNotifierButton item(QDBusConnection::sessionBus(), *scheduler, icons.path() + "/icons");
    item.setMenu(&menu);
    item.setLook(runningLook(QStringLiteral("24:59")));
    item.setAccessibleText(QStringLiteral("Pendril, Focus, 24:59 remaining"));

    std::optional<Application> shown;
    ASSERT_TRUE(
        waitUntil([&] { return (shown = service.find(item.service())).has_value(); }, patienceMs));
    IndicatorPanel panel;
    ASSERT_TRUE(panel.putUp(*shown));
    ASSERT_TRUE(waitUntil([&] { return item.registration().state() == State::shown; }, patienceMs))
        << "the service did not list the item";
    EXPECT_TRUE(item.registration().hostShowsLabels());
    EXPECT_EQ(shown->menu, StatusNotifierButton::menuPath);
    EXPECT_EQ(shown->label, QStringLiteral("24:59"));
    EXPECT_EQ(shown->guide, QStringLiteral("00:00"));
    EXPECT_EQ(shown->title, QStringLiteral("Pendril"));
    EXPECT_EQ(shown->iconName, QStringLiteral("pendril-dial-running-60-symbolic"));
    EXPECT_EQ(shown->iconPath, icons.path() + "/icons");

    // The service restarts (a crash, an update): the item is gone with it, then back, current.
    service.stop();
    ASSERT_TRUE(
        waitUntil([&] { return item.registration().state() == State::noWatcher; }, patienceMs));
    item.setLook(runningLook(QStringLiteral("24:58")));
    service.start();
    ASSERT_TRUE(
        waitUntil([&] { return (shown = service.find(item.service())).has_value(); }, patienceMs));
    ASSERT_TRUE(panel.putUp(*shown));
    ASSERT_TRUE(waitUntil([&] { return item.registration().state() == State::shown; }, patienceMs))
        << "the restarted service did not list the item";
    EXPECT_EQ(shown->menu, StatusNotifierButton::menuPath);
    EXPECT_EQ(shown->label, QStringLiteral("24:58"));

    // The label's signal reaches it while it runs.
    item.setLook(runningLook(QStringLiteral("24:57")));
    EXPECT_TRUE(waitUntil(
        [&] {
            const std::optional<Application> now = service.find(item.service());
            return now && now->label == QStringLiteral("24:57");
        },
        patienceMs));
}

// The service drops an item it finds wanting (here one without any property) from what its
// panels get, though it keeps it in the watcher's list: the item is known as not shown.
TEST(AyatanaIndicatorService, AnItemItDropsIsNotShown)
{
    ASSERT_TRUE(QFileInfo(servicePath).isExecutable())
        << "install ayatana-indicator-application (scripts/install-deps)";
    IndicatorService service;
    const std::unique_ptr<Scheduler> scheduler = makeSystemScheduler();
    StatusNotifierItem hollow{QString()};
    QDBusConnection bus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("hollow"));
    ASSERT_TRUE(bus.registerObject(StatusNotifierItem::path, &hollow,
                                   QDBusConnection::ExportScriptableSlots));
    {
        StatusNotifierRegistration registration(bus, StatusNotifierItem::path, *scheduler);
        EXPECT_TRUE(waitUntil([&] { return registration.state() == State::refused; }, patienceMs));
        EXPECT_FALSE(service.find(bus.baseService()));
    }
    bus.unregisterObject(StatusNotifierItem::path);
    QDBusConnection::disconnectFromBus(QStringLiteral("hollow"));
}

// At login the service may run well before its panel: it lists the item all the same, but
// nothing shows it until a panel puts it up, so it is not in the tray till then, and not once
// the panel is gone.
TEST(AyatanaIndicatorService, TheItemIsShownWhileAPanelPutsItUp)
{
    ASSERT_TRUE(QFileInfo(servicePath).isExecutable())
        << "install ayatana-indicator-application (scripts/install-deps)";
    IndicatorService service;
    const std::unique_ptr<Scheduler> scheduler = makeSystemScheduler();
    QTemporaryDir icons;
    QMenu menu;
    menu.addAction(QStringLiteral("Open Pendril"));
    Log::Capture log;
    StatusNotifierButton item(QDBusConnection::sessionBus(), *scheduler, icons.path() + "/icons");
    item.setMenu(&menu);
    item.setLook(runningLook(QStringLiteral("24:59")));

    std::optional<Application> listed;
    ASSERT_TRUE(
        waitUntil([&] { return (listed = service.find(item.service())).has_value(); }, patienceMs));
    ASSERT_TRUE(
        waitUntil([&] { return item.registration().state() == State::refused; }, patienceMs))
        << "listed by the service alone, the item counted as shown";
    EXPECT_FALSE(item.inTray());
    EXPECT_TRUE(log.lines().filter(QStringLiteral("no host to show the item")).size() == 1)
        << log.lines().join(u'\n').toStdString();

    {
        IndicatorPanel panel;
        ASSERT_TRUE(panel.putUp(*listed));
        EXPECT_TRUE(
            waitUntil([&] { return item.registration().state() == State::shown; }, patienceMs));
    }
    EXPECT_TRUE(
        waitUntil([&] { return item.registration().state() == State::refused; }, patienceMs))
        << "the panel went";
}
