// Runs under a virtual X server and a private session bus (xvfb-run, dbus-run-session) with a
// fake tray host on it (TrayHost.h): the item's registration, the clicks and every update cross
// the bus as real messages.

#include "shell/tray/StatusNotifierButton.h"

#include "../ModelFixture.h"
#include "ProcessName.h"
#include "SlowDisk.h"
#include "TrayHost.h"
#include "core/base/Log.h"
#include "shell/AppDelegate.h"
#include "shell/tray/StatusItemController.h"
#include "shell/tray/StatusNotifierItem.h"
#include "shell/tray/StatusNotifierRegistration.h"
#include "shell/tray/TrayMenu.h"
#include "support/EventLoop.h"
#include "support/FakeScheduler.h"
#include "support/MemoryDefaults.h"
#include "support/PanelOnLightDesktop.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMetaType>
#include <QDir>
#include <QGuiApplication>
#include <QSvgRenderer>
#include <QTemporaryDir>

// One text in a structure, for a list of items in a shape no service uses: a(s).
struct OneText {
    QString text;
};
Q_DECLARE_METATYPE(OneText)

QDBusArgument& operator<<(QDBusArgument& argument, const OneText& one)
{
    argument.beginStructure();
    argument << one.text;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, OneText& one)
{
    argument.beginStructure();
    argument >> one.text;
    argument.endStructure();
    return argument;
}

using namespace pendril;
using namespace pendril::test;
using Status = MenuBarLabel::Inputs::Status;
using State = StatusNotifierRegistration::State;

namespace {

// How long a tray may take to hear of a new item: every icon file is written first, which a busy
// machine with the sanitizers takes seconds over.
constexpr int registrationMs = 60000;

class FixedContent : public QWidget {
public:
    QSize sizeHint() const override { return {340, 520}; }
};

// The tray item of a running focus phase of 25 minutes, 24:59 left, with its menu, shown in a
// host that the named program runs (the fake host is in this process, which takes the name).
struct Tray {
    ProcessName hostProgram;
    FakeScheduler scheduler;
    std::unique_ptr<TrayHost> host;
    ModelFixture state;
    AppModel model{state.environment()};
    WindowCoordinator windows{model, *state.defaults};
    MenuBarLabel::Inputs inputs{
        Phase::focus, Status::running, 1499, 1500, MenuBarDisplay::iconAndTime, false};
    QTemporaryDir icons;
    // Without one, as without a runtime folder: the host gets pictures only.
    bool iconFolder = true;
    int opened = 0;
    std::unique_ptr<QMenu> menu = TrayMenu::make(model.updater(), &windows, [this] { ++opened; });
    StatusNotifierButton* button = makeButton();
    StatusItemController controller{{{}, [this] { return inputs; }, {}},
                                    windows,
                                    std::unique_ptr<StatusButton>(button),
                                    [] { return new FixedContent; }};

    explicit Tray(const char* hostName = "gnome-shell", bool withIconFolder = true)
        : hostProgram(hostName)
        , host(std::make_unique<TrayHost>(
              QStringLiteral("tray-host"),
              TrayHost::Options{.needsMenu = StatusNotifierRegistration::showsLabels(hostName)}))
        , iconFolder(withIconFolder)
    {
        EXPECT_TRUE(confirmedBy(*host));
    }

    StatusNotifierButton* makeButton()
    {
        auto* made =
            new StatusNotifierButton(QDBusConnection::sessionBus(), scheduler,
                                     iconFolder ? icons.path() + "/tray-icons" : QString());
        made->setMenu(menu.get());
        return made;
    }
    QString listedAs() const { return button->service() + "/StatusNotifierItem"; }
    // The tray lists the item once it has read it; the item counts as shown once the time for
    // that is over.
    bool confirmedBy(const TrayHost& tray)
    {
        // Generous deadlines: an Ayatana host has the whole icon folder written first, which a
        // busy machine with the sanitizers takes seconds over.
        if (!waitUntil([&] { return tray.watcher->items().contains(listedAs()); }, 60000)) {
            return false;
        }
        scheduler.advance(StatusNotifierRegistration::confirmSeconds);
        // Shown, and the icon files written: the host has the icon's name from then on.
        return waitUntil([&] { return button->registration().state() == State::shown; }, 60000) &&
               waitUntil([&] { return !button->icons().writingAll(); }, registrationMs);
    }
    QVariant property(const char* name)
    {
        return host->property(button->service(), QLatin1String(name));
    }
    // One pass of the controller, and every signal it sent delivered.
    void pass()
    {
        controller.scheduleUpdate();
        runEventLoop(5);
        property("Id");
        runEventLoop(20);
    }
    QStringList iconFiles() const
    {
        return QDir(icons.path() + "/tray-icons/" + DialIconFolder::appsFolder)
            .entryList(QDir::Files, QDir::Name);
    }
};

// A peer that holds the Ayatana indicator service's name and answers its list of items in a
// shape of its choosing.
class HostileApplicationList : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.ayatana.indicator.application.service")

public:
    enum class Shape { numbers, texts };
    explicit HostileApplicationList(Shape shape)
        : m_shape(shape)
    {
        qDBusRegisterMetaType<OneText>();
        qDBusRegisterMetaType<QList<OneText>>();
    }

public slots:
    Q_SCRIPTABLE void GetApplications()
    {
        setDelayedReply(true);
        const QVariant list = m_shape == Shape::numbers
                                  ? QVariant::fromValue(QList<int>{1, 2, 3})
                                  : QVariant::fromValue(QList<OneText>{{QStringLiteral("x")}});
        connection().send(message().createReply(list));
    }

private:
    Shape m_shape;
};

} // namespace

TEST(StatusNotifierButton, RegistersWithEveryNewTrayEvenOneThatTakesOverWithoutAGap)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
    Tray tray;
    EXPECT_EQ(tray.button->registration().hostRegistered(), true);
    EXPECT_EQ(tray.property("Category"), QStringLiteral("ApplicationStatus"));
    EXPECT_EQ(tray.property("Id"), QStringLiteral("pendril"));
    EXPECT_EQ(tray.property("Title"), QStringLiteral("Pendril"));
    EXPECT_EQ(tray.property("Status"), QStringLiteral("Active"));
    EXPECT_EQ(tray.property("ItemIsMenu"), false) << "a click reaches Activate";
    EXPECT_EQ(tray.property("Menu").value<QDBusObjectPath>().path(),
              StatusNotifierButton::menuPath);
    EXPECT_EQ(tray.property("IconThemePath"), tray.icons.path() + "/tray-icons");
    EXPECT_EQ(tray.host->toolTipTitle(tray.button->service()),
              QStringLiteral("Pendril, Focus, 24:59 remaining"));
    for (const char* description : {"IconAccessibleDesc", "AttentionAccessibleDesc"}) {
        EXPECT_EQ(tray.property(description), QStringLiteral("Pendril, Focus, 24:59 remaining"))
            << description;
    }
    // Known by its connection and path: a name of its own is one more thing a host follows
    // (GNOME Shell's extension, following it, now and then forgets what it read and drops the
    // item).
    EXPECT_EQ(tray.host->watcher->registrations(), QStringList{"/StatusNotifierItem"});
    EXPECT_EQ(tray.button->service(), QDBusConnection::sessionBus().baseService());
    const QStringList names =
        QDBusConnection::sessionBus().interface()->registeredServiceNames().value();
    EXPECT_TRUE(names.filter(QStringLiteral("org.kde.StatusNotifierItem")).isEmpty())
        << names.join(u' ').toStdString();

    // The panel restarts: its new watcher has heard of no item until the item registers again.
    tray.host.reset();
    ASSERT_TRUE(waitUntil([&] { return tray.button->registration().state() == State::noWatcher; }));
    EXPECT_EQ(tray.button->registration().hostRegistered(), false);
    tray.host = std::make_unique<TrayHost>(QStringLiteral("tray-host-again"));
    EXPECT_TRUE(tray.confirmedBy(*tray.host));

    // Another panel takes the watcher's name over while this one still holds it.
    auto* bus = QDBusConnection::sessionBus().interface();
    TrayHost successor(QStringLiteral("tray-host-successor"), {.claim = TrayHost::Claim::takeOver});
    ASSERT_TRUE(waitUntil([&] {
        return bus->serviceOwner(StatusNotifierRegistration::watcherService).value() ==
               successor.connection.baseService();
    }));
    EXPECT_TRUE(tray.confirmedBy(successor));
    EXPECT_EQ(successor.watcher->items(), QStringList{tray.listedAs()});
}

// A host that looks for items on the bus when it starts (GNOME Shell's extension does) may read
// the item before it registered there, and drops it for good if a part it needs is missing: the
// item is whole from the start, menu and label included, with every property hosts read.
TEST(StatusNotifierButton, TheItemIsWholeOnTheBusBeforeAnyTrayReadsIt)
{
    FakeScheduler scheduler;
    QTemporaryDir icons;
    QMenu menu;
    menu.addAction(QStringLiteral("Open Pendril"));
    StatusNotifierButton item(QDBusConnection::sessionBus(), scheduler, icons.path() + "/item");
    item.setMenu(&menu);
    ASSERT_EQ(item.registration().state(), State::noWatcher);

    const QString readerName = QStringLiteral("early-reader");
    QDBusConnection reader = QDBusConnection::connectToBus(QDBusConnection::SessionBus, readerName);
    QDBusMessage getAll = QDBusMessage::createMethodCall(
        item.service(), TrayHost::itemPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("GetAll"));
    getAll << TrayHost::itemInterface;
    QDBusPendingCallWatcher pending(reader.asyncCall(getAll));
    ASSERT_TRUE(waitUntil([&] { return pending.isFinished(); }));
    const QVariantMap properties = qdbus_cast<QVariantMap>(pending.reply().arguments().value(0));
    for (const char* name :
         {"Category", "Id", "Title", "Status", "WindowId", "IconThemePath", "IconName",
          "IconPixmap", "ToolTip", "ItemIsMenu", "Menu", "XAyatanaLabel", "XAyatanaLabelGuide",
          "IconAccessibleDesc", "AttentionAccessibleDesc"}) {
        EXPECT_TRUE(properties.contains(QLatin1String(name))) << name;
    }
    EXPECT_EQ(qvariant_cast<QDBusObjectPath>(properties.value(QStringLiteral("Menu"))).path(),
              StatusNotifierButton::menuPath);
    QDBusConnection::disconnectFromBus(readerName);
}

// The hosts that show menus read the item once registered and drop one without a menu; one that
// takes no host shows nothing either. Neither counts as shown, so the program can fall back.
TEST(StatusNotifierButton, AnItemCountsAsShownOnlyOnceATrayWithAHostListsIt)
{
    // The fake tray plays GNOME Shell's, which shows the item's menu.
    ProcessName indicatorHost("gnome-shell");
    FakeScheduler scheduler;
    QTemporaryDir icons;
    {
        TrayHost host;
        StatusNotifierButton bare(QDBusConnection::sessionBus(), scheduler, icons.path() + "/bare");
        ASSERT_TRUE(waitUntil([&] { return !host.watcher->refused().isEmpty(); }, registrationMs));
        EXPECT_EQ(bare.registration().state(), State::waiting)
            << "a slow host gets its few seconds";
        int changes = 0;
        QObject::connect(&bare, &StatusButton::inTrayChanged, [&] { ++changes; });
        scheduler.advance(StatusNotifierRegistration::confirmSeconds);
        ASSERT_TRUE(waitUntil([&] { return bare.registration().state() == State::refused; }));
        EXPECT_EQ(changes, 1);
        EXPECT_FALSE(bare.inTray());
        EXPECT_TRUE(host.watcher->items().isEmpty());
    }

    // A tray without a host lists the item but shows it nowhere, until a host comes.
    TrayHost hostless(QStringLiteral("tray-without-host"), {.host = false});
    QMenu menu;
    menu.addAction(QStringLiteral("Open Pendril"));
    StatusNotifierButton item(QDBusConnection::sessionBus(), scheduler, icons.path() + "/item");
    item.setMenu(&menu);
    ASSERT_TRUE(waitUntil([&] { return !hostless.watcher->items().isEmpty(); }));
    scheduler.advance(StatusNotifierRegistration::confirmSeconds);
    ASSERT_TRUE(waitUntil([&] { return item.registration().state() == State::refused; }));
    QMetaObject::invokeMethod(hostless.watcher, "RegisterStatusNotifierHost", Qt::QueuedConnection,
                              Q_ARG(QString, QStringLiteral("a-host")));
    ASSERT_TRUE(waitUntil([&] { return item.registration().state() == State::shown; }));
    EXPECT_TRUE(item.inTray());

    // A host that drops the item later takes it out of the tray.
    QMetaObject::invokeMethod(hostless.watcher, "unlist", Qt::QueuedConnection,
                              Q_ARG(QString, hostless.watcher->items().value(0)));
    EXPECT_TRUE(waitUntil([&] { return item.registration().state() == State::refused; }));
}

// A host that failed while reading the item drops it and never reads it again by itself: the
// item registers again, a few times.
TEST(StatusNotifierButton, AHostThatDroppedTheItemIsAskedAgainAFewTimes)
{
    // The fake tray plays GNOME Shell's, which drops an item without a menu; here the missing
    // menu stands for whatever went wrong while the host read it.
    ProcessName indicatorHost("gnome-shell");
    FakeScheduler scheduler;
    QTemporaryDir icons;
    TrayHost host;
    const auto readsAtLeast = [&](qsizetype reads) {
        return waitUntil([&] { return host.watcher->refused().size() >= reads; }, registrationMs);
    };
    {
        StatusNotifierButton item(QDBusConnection::sessionBus(), scheduler, icons.path() + "/item");
        ASSERT_TRUE(readsAtLeast(1));
        scheduler.advance(StatusNotifierRegistration::confirmSeconds);
        ASSERT_TRUE(waitUntil([&] { return item.registration().state() == State::refused; }));
        for (int retry = 1; retry <= StatusNotifierRegistration::retries; ++retry) {
            scheduler.advance(StatusNotifierRegistration::retrySeconds);
            ASSERT_TRUE(readsAtLeast(1 + retry)) << retry;
            scheduler.advance(StatusNotifierRegistration::confirmSeconds);
            ASSERT_TRUE(waitUntil([&] { return item.registration().state() == State::refused; }));
        }
        // Then it stays refused: the program falls back rather than knock forever.
        scheduler.advance(10 * StatusNotifierRegistration::retrySeconds);
        runEventLoop(200);
        EXPECT_EQ(host.watcher->refused().size(), 1 + StatusNotifierRegistration::retries);
    }

    // A second item whose first reading fails is taken at the next registration. (The menu
    // outlives the item, as the program's does.)
    QMenu menu;
    menu.addAction(QStringLiteral("Open Pendril"));
    StatusNotifierButton second(QDBusConnection::sessionBus(), scheduler, icons.path() + "/second");
    ASSERT_TRUE(readsAtLeast(2 + StatusNotifierRegistration::retries));
    scheduler.advance(StatusNotifierRegistration::confirmSeconds);
    ASSERT_TRUE(waitUntil([&] { return second.registration().state() == State::refused; }));
    second.setMenu(&menu);
    scheduler.advance(StatusNotifierRegistration::retrySeconds);
    ASSERT_TRUE(waitUntil([&] { return !host.watcher->items().isEmpty(); }));
    scheduler.advance(StatusNotifierRegistration::confirmSeconds);
    EXPECT_TRUE(waitUntil([&] { return second.registration().state() == State::shown; }));
}

// Issue: a peer holding the watcher's and the Ayatana service's names that answered the list of
// items as "ai" crashed the program, and as "a(s)" aborted it, at every start: the reply was read
// without a look at its shape. Any other shape is a refusal, logged once.
TEST(StatusNotifierButton, AListOfItemsInAnotherShapeIsARefusal)
{
    using Shape = HostileApplicationList::Shape;
    ProcessName indicatorHost("gnome-shell");
    for (const Shape shape : {Shape::numbers, Shape::texts}) {
        SCOPED_TRACE(int(shape));
        FakeScheduler scheduler;
        QTemporaryDir icons;
        TrayHost host(QStringLiteral("hostile-tray"), {.needsMenu = false});
        HostileApplicationList list(shape);
        const QString listPath = QStringLiteral("/org/ayatana/indicator/application/service");
        ASSERT_TRUE(host.connection.registerObject(listPath, &list,
                                                   QDBusConnection::ExportScriptableSlots));
        ASSERT_TRUE(host.connection.registerService(StatusNotifierRegistration::ayatanaService));
        Log::Capture log;
        {
            StatusNotifierButton item(QDBusConnection::sessionBus(), scheduler,
                                      icons.path() + "/item");
            ASSERT_TRUE(
                waitUntil([&] { return !host.watcher->items().isEmpty(); }, registrationMs));
            scheduler.advance(StatusNotifierRegistration::confirmSeconds);
            ASSERT_TRUE(waitUntil([&] { return item.registration().state() == State::refused; }));
            // Asked again later: the same answer, no second line.
            scheduler.advance(StatusNotifierRegistration::lateChecks[0]);
            runEventLoop(100);
            EXPECT_EQ(item.registration().state(), State::refused);
        }
        EXPECT_EQ(log.lines().filter(QStringLiteral("unexpected shape")).size(), 1)
            << log.lines().join(u'\n').toStdString();
        host.connection.unregisterService(StatusNotifierRegistration::ayatanaService);
        host.connection.unregisterObject(listPath);
    }
}

// A host busy starting with the session may list the item after the few seconds it was given,
// and the Ayatana service announces nothing when it lists one: the list is read again later.
TEST(StatusNotifierButton, AnItemListedLateAndQuietlyIsShownAtALaterLook)
{
    // The fake tray plays GNOME Shell's, which shows the item's menu.
    ProcessName indicatorHost("gnome-shell");
    FakeScheduler scheduler;
    QTemporaryDir icons;
    TrayHost host(QStringLiteral("busy-host"), {.quiet = true});
    QMetaObject::invokeMethod(host.watcher, &FakeStatusNotifierWatcher::hold,
                              Qt::BlockingQueuedConnection);
    QMenu menu;
    menu.addAction(QStringLiteral("Open Pendril"));
    StatusNotifierButton item(QDBusConnection::sessionBus(), scheduler, icons.path() + "/item");
    item.setMenu(&menu);
    // Registered once every icon file is written.
    ASSERT_TRUE(
        waitUntil([&] { return !host.watcher->registrations().isEmpty(); }, registrationMs));
    runEventLoop(50);
    scheduler.advance(StatusNotifierRegistration::confirmSeconds);
    ASSERT_TRUE(waitUntil([&] { return item.registration().state() == State::refused; }));

    QMetaObject::invokeMethod(host.watcher, &FakeStatusNotifierWatcher::letGo,
                              Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return !host.watcher->items().isEmpty(); }));
    runEventLoop(50);
    EXPECT_EQ(item.registration().state(), State::refused) << "nothing told it yet";
    scheduler.advance(StatusNotifierRegistration::lateChecks[0]);
    EXPECT_TRUE(waitUntil([&] { return item.registration().state() == State::shown; }));
}

TEST(StatusNotifierButton, ActivateTogglesThePopoverUnderOrAboveThePoint)
{
    Tray tray;
    const QString item = tray.button->service();
    const struct {
        const char* method;
        QPoint point;
        QPoint topLeft;
    } cases[] = {
        // A top panel: centred under the point, 6 below it.
        {"Activate", {400, 10}, {231, 17}},
        // A bottom panel (Xvfb's screen is 1280 x 1024): above the point.
        {"SecondaryActivate", {400, 1015}, {231, 489}},
        // Near the right edge: 8 inside it.
        {"ContextMenu", {1275, 10}, {1280 - 340 - 8, 17}},
    };
    for (const auto& c : cases) {
        tray.host->call(item, TrayHost::itemInterface, QLatin1String(c.method),
                        {c.point.x(), c.point.y()});
        ASSERT_TRUE(waitUntil([&] { return tray.controller.panel().isVisible(); })) << c.method;
        EXPECT_EQ(tray.controller.panel().pos(), c.topLeft) << c.method;
        tray.host->call(item, TrayHost::itemInterface, QLatin1String(c.method),
                        {c.point.x(), c.point.y()});
        EXPECT_TRUE(waitUntil([&] { return !tray.controller.panel().isVisible(); })) << c.method;
    }
}

// Native Wayland, where a window stands for the popover: a tiling compositor floats it only when
// it maps held at its own size, which it is only beside a tray. In the first seconds, before the
// watcher's list counts, a click comes from a host that shows the item; a second launch or the
// item's menu finds the tray still reading it, which most likely shows it too.
TEST(StatusNotifierButton, BeforeTheListCountsTheWindowOpensAsThePopoversUntilTheListDecides)
{
    for (const bool byClick : {true, false}) {
        SCOPED_TRACE(byClick ? "a click on the item" : "a second launch");
        ProcessName hostProgram("waybar");
        FakeScheduler scheduler;
        QTemporaryDir icons;
        TrayHost host(QStringLiteral("tray-host"), {.needsMenu = false});
        ModelFixture state;
        AppModel model(state.environment());
        WindowCoordinator windows(model, *state.defaults);
        auto* button = new StatusNotifierButton(QDBusConnection::sessionBus(), scheduler,
                                                icons.path() + "/tray-icons");
        const QString listedAs = button->service() + "/StatusNotifierItem";
        QStringList heard;
        QObject::connect(button, &StatusButton::inTrayChanged,
                         [&] { heard << (button->inTray() ? "in tray" : "not in tray"); });
        QObject::connect(button, &StatusButton::clicked, [&] { heard << "clicked"; });
        StatusItemController controller(
            {{}, {}, {}}, windows, std::unique_ptr<StatusButton>(button),
            [] { return new FixedContent; }, PopoverPanel::Kind::ordinaryWindow);
        PopoverPanel& panel = controller.panel();
        ASSERT_TRUE(
            waitUntil([&] { return host.watcher->items().contains(listedAs); }, registrationMs));
        ASSERT_EQ(button->registration().state(), State::waiting);

        if (byClick) {
            host.call(button->service(), TrayHost::itemInterface, QStringLiteral("Activate"),
                      {1270, 14});
            ASSERT_TRUE(waitUntil([&] { return panel.isVisible(); }));
            EXPECT_EQ(heard, QStringList({"in tray", "clicked"}));
        } else {
            controller.open();
            ASSERT_TRUE(panel.isVisible());
            EXPECT_FALSE(button->inTray());
        }
        EXPECT_EQ(panel.minimumSize(), QSize(340, 520));
        EXPECT_EQ(panel.maximumSize(), QSize(340, 520));
        emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        EXPECT_FALSE(panel.isVisible()) << "another window took the focus";
        controller.open();

        // The list, once its time comes, still decides: a host that dropped the item meanwhile.
        // The open window is then one that stays, as no tray would bring it back.
        QMetaObject::invokeMethod(host.watcher, "unlist", Qt::QueuedConnection,
                                  Q_ARG(QString, listedAs));
        ASSERT_TRUE(waitUntil([&] { return !host.watcher->items().contains(listedAs); }));
        scheduler.advance(StatusNotifierRegistration::confirmSeconds);
        EXPECT_TRUE(waitUntil([&] { return button->registration().state() == State::refused; }));
        EXPECT_FALSE(button->inTray());
        EXPECT_NE(panel.maximumSize(), QSize(340, 520));
        emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        EXPECT_TRUE(panel.isVisible());
    }
}

TEST(StatusNotifierButton, TheLabelFollowsTheDisplaySettingAndThePhase)
{
    Tray tray;
    ASSERT_TRUE(tray.button->registration().hostShowsLabels());
    const QString runningDial = QStringLiteral("pendril-dial-running-120-symbolic");
    const struct {
        const char* what;
        MenuBarDisplay display;
        Status status;
        double remaining;
        QString label;
        QString guide;
        QString icon;
    } cases[] = {
        {"dial and clock", MenuBarDisplay::iconAndTime, Status::running, 1499, "24:59", "00:00",
         runningDial},
        {"clock alone, beside the blank", MenuBarDisplay::timeOnly, Status::running, 1499, "24:59",
         "00:00", QStringLiteral("pendril-blank-symbolic")},
        {"dial alone", MenuBarDisplay::iconOnly, Status::running, 1499, "", "", runningDial},
        {"over an hour", MenuBarDisplay::iconAndTime, Status::paused, 3665, "1:01:05", "0:00:00",
         QStringLiteral("pendril-dial-paused-120-symbolic")},
        {"idle: the dial alone", MenuBarDisplay::timeOnly, Status::idle, 1500, "", "",
         QStringLiteral("pendril-dial-idle-90-symbolic")},
    };
    for (const auto& c : cases) {
        tray.inputs.display = c.display;
        tray.inputs.status = c.status;
        tray.inputs.remaining = c.remaining;
        tray.inputs.duration = std::max(c.remaining, 1500.0);
        tray.pass();
        EXPECT_EQ(tray.property("XAyatanaLabel"), c.label) << c.what;
        EXPECT_EQ(tray.property("XAyatanaLabelGuide"), c.guide) << c.what;
        EXPECT_EQ(tray.property("IconName"), c.icon) << c.what;
        // What decides whether the program wakes each second for the tray.
        EXPECT_EQ(tray.button->showsClock(), !c.label.isEmpty()) << c.what;
    }
}

// A host not known to draw labels (LXQt's panel; XFCE's status notifier plugin) gets none:
// "Time only" shows the dial as "Icon and time" does, and the clock is in the tooltip, to the
// second except where every signal costs a read of the whole item. Such a host gets no menu
// either, so that a left click asks the program (some would open the menu instead), and a right
// click too.
TEST(StatusNotifierButton, WhereTheHostDrawsNoLabelTheDialStaysAndAClickReachesTheProgram)
{
    // LXQt draws a named icon as it is, so it gets the dial as pictures, without a name.
    const struct {
        const char* host;
        bool secondsInToolTip;
        const char* iconName;
    } hosts[] = {{"lxqt-panel", true, ""},
                 {"panel-3-sntray", false, "pendril-dial-running-120-symbolic"}};
    for (const auto& c : hosts) {
        SCOPED_TRACE(c.host);
        Tray tray(c.host);
        EXPECT_FALSE(tray.button->registration().hostShowsLabels());
        tray.inputs.display = MenuBarDisplay::timeOnly;
        tray.pass();
        const QStringList names = tray.host->propertyNames(tray.button->service());
        EXPECT_TRUE(names.contains(QStringLiteral("IconName")));
        for (const char* withheld : {"XAyatanaLabel", "XAyatanaLabelGuide", "Menu"}) {
            EXPECT_FALSE(names.contains(QLatin1String(withheld))) << withheld;
        }
        EXPECT_EQ(tray.property("IconName"), QLatin1String(c.iconName));
        EXPECT_EQ(tray.host->toolTipTitle(tray.button->service()),
                  QStringLiteral("Pendril, Focus, 24:59 remaining"));
        // What decides whether the program wakes each second for the tray.
        EXPECT_EQ(tray.button->showsClock(), c.secondsInToolTip);
    }
}

// While a phase runs, at most one signal a second: the label's where the host draws it, else
// the tooltip's that carries the clock, and none where a host would read every picture again
// for it. The dial's step adds its icon (with the tooltip where the host keeps each apart; in
// place of the label where the host reads the label with it), so the pictures are read at the
// steps only. A host that reads the tooltip between announcements gets the text of the moment.
TEST(StatusNotifierButton, SendsAtMostOneSignalASecondAndPicturesOnlyAtTheDialsSteps)
{
    using Counts = std::tuple<int, int, int>;
    const struct {
        const char* host;
        // Icons, labels and tooltips announced: five seconds, the dial's step, a second on, a
        // pause.
        Counts seconds;
        Counts step;
        Counts next;
        Counts paused;
        // The icon's name after the step; none where the host gets pictures only (LXQt).
        const char* iconName;
    } hosts[] = {
        {"gnome-shell",
         {0, 5, 0},
         {1, 6, 0},
         {1, 7, 0},
         {2, 7, 1},
         "pendril-dial-running-119-symbolic"},
        // The Ayatana service reads the label again at the icon's signal: the step is one signal.
        {"ayatana-indicat",
         {0, 5, 0},
         {1, 5, 0},
         {1, 6, 0},
         {2, 6, 1},
         "pendril-dial-running-119-symbolic"},
        // The clock in the tooltip skips the second the dial steps and catches up after it.
        {"lxqt-panel", {0, 0, 5}, {1, 0, 5}, {1, 0, 6}, {2, 0, 7}, ""},
        {"panel-3-sntray",
         {0, 0, 0},
         {1, 0, 0},
         {1, 0, 0},
         {2, 0, 1},
         "pendril-dial-running-119-symbolic"},
        // Plasma's tray reads every property again at any signal, as XFCE's plugins do; it is
        // given pictures, no icon name.
        {"kded5", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 1}, ""},
    };
    for (const auto& c : hosts) {
        SCOPED_TRACE(c.host);
        Tray tray(c.host);
        const QString item = tray.button->service();
        SignalCounter icons;
        SignalCounter labels;
        SignalCounter toolTips;
        ASSERT_TRUE(tray.host->listen(item, "NewIcon", icons, SLOT(received())));
        ASSERT_TRUE(tray.host->listen(item, "NewToolTip", toolTips, SLOT(received())));
        ASSERT_TRUE(tray.host->listen(item, "XAyatanaNewLabel", labels,
                                      SLOT(receivedLabel(QString, QString))));
        const auto counts = [&] { return Counts(icons.count, labels.count, toolTips.count); };
        // The clock of the moment, a little ahead of the last pass.
        double now = 1499;
        tray.button->currentAccessibleText = [&] {
            MenuBarLabel::Inputs live = tray.inputs;
            live.remaining = now;
            return MenuBarLabel::accessibilityLabel(live);
        };

        // A pass with nothing changed sends nothing.
        tray.pass();
        EXPECT_EQ(counts(), Counts(0, 0, 0));
        // Seconds on, within one step of the dial (1500 s in 120 steps: 119/120 below 1493.75 s).
        for (const double remaining : {1498.0, 1497.0, 1496.0, 1495.0, 1494.0}) {
            tray.inputs.remaining = now = remaining;
            tray.pass();
        }
        EXPECT_EQ(counts(), c.seconds);
        if (labels.count > 0) {
            EXPECT_EQ(labels.lastArguments, (QVariantList{"24:54", "00:00"}));
        }
        now = 1492.5;
        EXPECT_EQ(tray.host->toolTipTitle(item), QStringLiteral("Pendril, Focus, 24:53 remaining"));

        // The dial steps: its icon, and the pictures it now stands for.
        tray.inputs.remaining = now = 1493;
        tray.pass();
        EXPECT_EQ(counts(), c.step);
        EXPECT_EQ(tray.property("IconName"), QLatin1String(c.iconName));
        if (labels.count > 0) {
            EXPECT_EQ(tray.property("XAyatanaLabel"), QStringLiteral("24:53"));
        }
        tray.inputs.remaining = now = 1492;
        tray.pass();
        EXPECT_EQ(counts(), c.next);

        // A pause rewords the tooltip and restyles the dial, once.
        tray.inputs.status = Status::paused;
        tray.pass();
        EXPECT_EQ(counts(), c.paused);
        tray.pass();
        EXPECT_EQ(counts(), c.paused);
    }
}

// A phase of a minute steps its dial twice a second: the host hears of the steps at most once a
// second, and where it draws pictures, which it reads again at each step, as seldom as their
// size asks. A step held back shows once the wait is over; a pause shows at once.
TEST(StatusNotifierButton, AShortPhasesDialStepsAreSpacedForTheHost)
{
    const struct {
        const char* host;
        // Icons announced over twenty seconds of the phase.
        int icons;
        double holdSeconds;
        // The icon's name after the wait (LXQt gets pictures only).
        const char* iconName;
        bool iconFolder = true;
    } hosts[] = {{"gnome-shell", 20, 1, "pendril-dial-running-80-symbolic"},
                 // 16 x 16, 22 x 22, 32 x 32 and 48 x 48 pixels of 4 bytes, at 1500 bytes a second.
                 {"lxqt-panel", 2, 16272 / 1500.0, ""},
                 // Without an icon folder the host draws pictures too.
                 {"gnome-shell", 2, 16272 / 1500.0, "", false}};
    for (const auto& c : hosts) {
        SCOPED_TRACE(std::string(c.host) + (c.iconFolder ? "" : ", no icon folder"));
        Tray tray(c.host, c.iconFolder);
        EXPECT_DOUBLE_EQ(tray.button->stepHoldSeconds(), c.holdSeconds);
        SignalCounter icons;
        ASSERT_TRUE(tray.host->listen(tray.button->service(), "NewIcon", icons, SLOT(received())));
        tray.inputs.display = MenuBarDisplay::iconOnly;
        tray.inputs.duration = 60;
        tray.inputs.remaining = 60;
        tray.pass();
        for (int half = 1; half <= 40; ++half) {
            tray.scheduler.advance(0.5);
            tray.inputs.remaining = 60 - half * 0.5;
            tray.pass();
        }
        EXPECT_EQ(icons.count, c.icons);

        // The step held back shows when the wait is over: the dial of the moment, 40 s left.
        tray.scheduler.advance(c.holdSeconds);
        tray.pass();
        EXPECT_EQ(icons.count, c.icons + 1);
        EXPECT_EQ(tray.property("IconName"), QLatin1String(c.iconName));
        // A pause restyles the dial at once, wait or no wait.
        tray.inputs.status = Status::paused;
        tray.pass();
        EXPECT_EQ(icons.count, c.icons + 2);
    }
}

// Issue: every icon file for an Ayatana panel was written on the main thread when the host was
// found: on a slow disk, hundreds of files held the whole program up. They are written aside;
// the host hears of the item once they are all there, and a click answers meanwhile.
TEST(StatusNotifierButton, AnAyatanaPanelHearsOfTheItemOnceEveryIconIsWritten)
{
    ProcessName indicatorHost("ayatana-indicat");
    FakeScheduler scheduler;
    TrayHost host;
    ModelFixture state;
    QTemporaryDir icons;
    SlowDisk disk;
    AppDelegate delegate(state.environment());
    auto* button = new StatusNotifierButton(QDBusConnection::sessionBus(), scheduler,
                                            icons.path() + "/tray-icons", disk.writer());
    delegate.applicationDidFinishLaunching(std::unique_ptr<StatusButton>(button));
    // The dial drawn so far; the host is not known yet.
    const int early = disk.mainThreadWrites;
    runEventLoop(100);
    EXPECT_TRUE(host.watcher->registrations().isEmpty()) << "told before the icons are there";
    host.call(button->service(), TrayHost::itemInterface, QStringLiteral("Activate"), {400, 10});
    EXPECT_TRUE(waitUntil([&] { return delegate.statusItem()->panel().isVisible(); }))
        << "a click waits for the disk";

    disk.open();
    ASSERT_TRUE(waitUntil([&] { return !host.watcher->items().isEmpty(); }, 60000));
    EXPECT_EQ(disk.mainThreadWrites, early);
    scheduler.advance(StatusNotifierRegistration::confirmSeconds);
    EXPECT_TRUE(waitUntil([&] { return button->inTray(); }));
}

// Issue: a host's read of the tooltip ran the timer's tick, which can end a phase, write the
// history and play a sound, all inside a property read.
TEST(StatusNotifierButton, ReadingTheTooltipChangesNothing)
{
    // The fake tray plays GNOME Shell's, which shows the item's menu.
    ProcessName indicatorHost("gnome-shell");
    FakeScheduler scheduler;
    TrayHost host;
    ModelFixture state;
    QTemporaryDir icons;
    AppDelegate delegate(state.environment());
    auto* button = new StatusNotifierButton(QDBusConnection::sessionBus(), scheduler,
                                            icons.path() + "/tray-icons");
    delegate.applicationDidFinishLaunching(std::unique_ptr<StatusButton>(button));
    ASSERT_TRUE(waitUntil([&] { return !host.watcher->items().isEmpty(); }, registrationMs));
    scheduler.advance(StatusNotifierRegistration::confirmSeconds);
    ASSERT_TRUE(waitUntil([&] { return button->inTray(); }));
    TimerEngine& engine = delegate.model().engine();
    engine.toggle();
    ASSERT_TRUE(engine.isRunning());
    int events = 0;
    QObject::connect(&engine, &TimerEngine::statusChanged, [&] { ++events; });

    // The clock moves past the phase's end; no tick has come yet.
    state.now = state.now.addSecs(10);
    EXPECT_EQ(host.toolTipTitle(button->service()),
              QStringLiteral("Pendril, Focus, 24:50 remaining"))
        << "the time of the moment";
    state.now = state.now.addSecs(3600);
    EXPECT_EQ(host.toolTipTitle(button->service()),
              QStringLiteral("Pendril, Focus, 0:00 remaining"));
    EXPECT_TRUE(engine.isRunning());
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(delegate.model().sessions().isEmpty());

    // The tick is what ends it.
    delegate.model().tick();
    EXPECT_FALSE(engine.isRunning() && engine.phase() == Phase::focus);
    EXPECT_EQ(delegate.model().sessions().size(), 1);
}

// Issue: the icon of each new step was written when first shown, and GTK's icon themes (the
// Ayatana indicator panels) list the folder once, so they drew every later step as missing.
// Every host that draws the icon by its name finds every file there from the start.
TEST(StatusNotifierButton, EveryIconFileIsThereBeforeAHostFirstReadsTheFolder)
{
    for (const char* host : {"ayatana-indicat", "gnome-shell", "panel-3-sntray"}) {
        SCOPED_TRACE(host);
        Tray tray(host);
        // The first name the host is given comes with the whole folder (pictures before it).
        ASSERT_TRUE(waitUntil([&] { return !tray.property("IconName").toString().isEmpty(); },
                              registrationMs));
        const QStringList atStart = tray.iconFiles();
        // Every dial drawing (121 steps, 4 styles, with and without the drift dot) and the blank.
        EXPECT_EQ(atStart.size(), (DialGlyph::steps + 1) * 4 * 2 + 1);
        for (const QString& name : atStart) {
            EXPECT_TRUE(name.endsWith("-symbolic.svg")) << name.toStdString();
            QSvgRenderer svg(tray.icons.path() + "/tray-icons/" + DialIconFolder::appsFolder + "/" +
                             name);
            EXPECT_TRUE(svg.isValid()) << name.toStdString();
        }
        EXPECT_TRUE(QFile::exists(tray.icons.path() + "/tray-icons/hicolor/index.theme"));

        // A whole phase, running and paused, names only icons that were there from the start.
        tray.inputs.display = MenuBarDisplay::iconOnly;
        for (const Status status : {Status::running, Status::paused}) {
            tray.inputs.status = status;
            // Every other step of the dial (1500 s in 120 steps).
            for (double remaining = 1500; remaining >= 0; remaining -= 25) {
                tray.inputs.remaining = remaining;
                tray.pass();
                const QString icon = tray.property("IconName").toString();
                ASSERT_TRUE(atStart.contains(icon + ".svg")) << icon.toStdString();
            }
        }
        EXPECT_EQ(tray.iconFiles(), atStart);
    }
}

// Issue: on a solid dark panel under a light theme, the Ayatana panels (XFCE's indicator plugin,
// MATE's indicator applet) drew the symbolic dial and the clock in the theme's dark text colour,
// 1.3:1 on the panel. They draw icons by name only: the dial comes in the colour that reads, from
// a folder of its own that is whole when the host hears of it; the label, which the host would
// draw dark too, is left out. On a light panel the symbolic dial and the label come back.
TEST(StatusNotifierButton, AnAyatanaPanelOnADarkPanelUnderALightThemeGetsTheDialInTheInkThatReads)
{
    PanelOnLightDesktop desktop(0x1f1f21);
    ASSERT_TRUE(desktop.x) << "run under an X server";
    ASSERT_TRUE(desktop.portalPublished) << "run under dbus-run-session";

    SignalCounter folders;
    ASSERT_TRUE(QDBusConnection::sessionBus().connect(
        QString(), TrayHost::itemPath, TrayHost::itemInterface, "NewIconThemePath", &folders,
        SLOT(receivedMessage(QDBusMessage))));
    Tray tray("ayatana-indicat");
    const auto inkedFolderShown = [&] {
        tray.pass();
        return tray.property("IconThemePath").toString().contains("/ink-f5f5f5");
    };
    ASSERT_TRUE(waitUntil(inkedFolderShown, registrationMs));
    const QString folder = tray.property("IconThemePath").toString();
    ASSERT_TRUE(waitUntil([&] { return folders.count == 1; }));
    EXPECT_EQ(folders.lastArguments.value(0).toString(), folder);
    // Every drawing is there, none of them symbolic (a host would recolour it), each in the ink.
    const QDir apps(folder + u'/' + DialIconFolder::appsFolder);
    const QStringList files = apps.entryList(QDir::Files);
    EXPECT_EQ(files.size(), (DialGlyph::steps + 1) * 4 * 2);
    for (const QString& file : files) {
        ASSERT_FALSE(file.contains("symbolic")) << file.toStdString();
    }
    EXPECT_TRUE(QFile::exists(folder + "/hicolor/index.theme"));
    const QString icon = tray.property("IconName").toString();
    ASSERT_TRUE(files.contains(icon + ".svg")) << icon.toStdString();
    QFile svg(apps.filePath(icon + ".svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QByteArray drawing = svg.readAll();
    EXPECT_TRUE(drawing.contains("fill=\"#f5f5f5\"")) << drawing.constData();
    EXPECT_FALSE(drawing.contains("currentColor"));
    QSvgRenderer renderer(drawing);
    EXPECT_TRUE(renderer.isValid());
    // The clock is wanted beside the dial, but would not read there.
    EXPECT_EQ(tray.inputs.display, MenuBarDisplay::iconAndTime);
    EXPECT_EQ(tray.property("XAyatanaLabel").toString(), QString());
    // The phase goes on: each name is in that folder.
    for (double remaining = 1400; remaining >= 0; remaining -= 100) {
        tray.inputs.remaining = remaining;
        tray.pass();
        const QString step = tray.property("IconName").toString();
        ASSERT_TRUE(files.contains(step + ".svg")) << step.toStdString();
    }

    // The panel turns light: the symbolic dial in its folder, and the clock beside it.
    desktop.paint(0xf0f0f0);
    desktop.announceScheme(PanelOnLightDesktop::light);
    ASSERT_TRUE(waitUntil(
        [&] {
            // The panel is read again a moment after the switch.
            tray.scheduler.advance(1);
            tray.pass();
            return tray.property("IconThemePath").toString() == tray.button->icons().root();
        },
        registrationMs));
    EXPECT_TRUE(waitUntil([&] { return folders.count == 2; }));
    EXPECT_TRUE(tray.property("IconName").toString().endsWith("-symbolic"));
    EXPECT_FALSE(tray.property("XAyatanaLabel").toString().isEmpty());
}

// Pictures for hosts that draw no icon by name; none where the host draws the named icon from
// the folder, since a host reads them again at every step of the dial.
TEST(StatusNotifierButton, PicturesOnlyForHostsThatDrawNoIconByName)
{
    const struct {
        const char* host;
        bool iconFolder;
        QList<int> sizes;
    } hosts[] = {{"lxqt-panel", true, {16, 22, 32, 48}},
                 {"gnome-shell", true, {}},
                 {"kded5", true, {16, 22, 32, 48}},
                 // It draws a named file in the file's own ink: dark grey on a dark bar.
                 {"waybar", true, {16, 22, 32, 48}},
                 // No runtime folder, no icon by name.
                 {"gnome-shell", false, {16, 22, 32, 48}}};
    for (const auto& c : hosts) {
        SCOPED_TRACE(std::string(c.host) + (c.iconFolder ? "" : ", no icon folder"));
        Tray tray(c.host, c.iconFolder);
        // Pictures stand in while the icon files are being written: read once they are.
        if (c.iconFolder) {
            ASSERT_TRUE(
                waitUntil([&] { return !tray.button->icons().writingAll(); }, registrationMs));
            tray.pass();
        }
        const QDBusArgument pictures = tray.property("IconPixmap").value<QDBusArgument>();
        QList<int> sizes;
        int opaque = 0;
        pictures.beginArray();
        while (!pictures.atEnd()) {
            int width = 0;
            int height = 0;
            QByteArray bytes;
            pictures.beginStructure();
            pictures >> width >> height >> bytes;
            pictures.endStructure();
            EXPECT_EQ(width, height);
            EXPECT_EQ(bytes.size(), width * height * 4);
            sizes << width;
            if (width == 22) {
                // ARGB in network order: the first byte of each pixel is its alpha.
                for (qsizetype at = 0; at < bytes.size(); at += 4) {
                    opaque += quint8(bytes[at]) == 255;
                }
            }
        }
        pictures.endArray();
        EXPECT_EQ(sizes, c.sizes);
        // A host with a name to draw draws that, not the pictures.
        EXPECT_EQ(tray.property("IconName").toString().isEmpty(), !c.sizes.isEmpty());
        if (!c.sizes.isEmpty()) {
            EXPECT_GT(opaque, 20) << "the dial is drawn at the full size";
        }
    }
}

TEST(StatusNotifierButton, LabelGuideAndTheHostsKnownToDrawLabels)
{
    const struct {
        QString label;
        QString guide;
    } guides[] = {{"24:59", "00:00"}, {"1:01:05", "0:00:00"}, {"", ""}};
    for (const auto& c : guides) {
        EXPECT_EQ(StatusNotifierButton::labelGuide(c.label), c.guide) << c.label.toStdString();
    }
    // The process names as the kernel keeps them: 15 characters.
    for (const char* drawn : {"gnome-shell", "ayatana-indicat"}) {
        EXPECT_TRUE(StatusNotifierRegistration::showsLabels(QLatin1String(drawn))) << drawn;
    }
    for (const char* other : {"kded5", "kded6", "plasmashell", "lxqt-panel", "panel-13-sntray",
                              "xfce4-panel", "gnome-shell-ext", ""}) {
        EXPECT_FALSE(StatusNotifierRegistration::showsLabels(QLatin1String(other))) << other;
    }
    for (const char* whole : {"panel-3-sntray", "panel-6-systray", "panel-13-systra", "xfce4-panel",
                              "kded5", "kded6"}) {
        EXPECT_TRUE(StatusNotifierRegistration::readsWholeItem(QLatin1String(whole))) << whole;
    }
    for (const char* parts : {"lxqt-panel", "mate-panel", "notification-ar", "gnome-shell",
                              "panel-x-sntray", "sntray"}) {
        EXPECT_FALSE(StatusNotifierRegistration::readsWholeItem(QLatin1String(parts))) << parts;
    }
}

TEST(StatusNotifierButton, TheWatchersListNamesTheItemInEachOfItsForms)
{
    const QStringList names{"org.kde.StatusNotifierItem-7-1", ":1.42"};
    const struct {
        const char* item;
        bool listed;
    } cases[] = {
        {"org.kde.StatusNotifierItem-7-1", true},
        {"org.kde.StatusNotifierItem-7-1/StatusNotifierItem", true},
        {":1.42/StatusNotifierItem", true},
        {":1.42@/StatusNotifierItem", true},
        {"org.kde.StatusNotifierItem-7-12/StatusNotifierItem", false},
        {":1.4/StatusNotifierItem", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StatusNotifierRegistration::lists({QLatin1String(c.item)}, names), c.listed)
            << c.item;
    }
}

TEST(StatusNotifierButton, MatesAndLxqtsHostsGetNoLabelAndOnlyPictures)
{
    // MATE's notification area shows a labelled item's label alone, never its icon; it and LXQt
    // draw no icon from the folder as it should look. The applet's name is cut to 15 characters
    // by the kernel.
    const struct {
        const char* process;
        bool wantsPictures;
    } hosts[] = {
        {"notification-ar", true},
        {"mate-panel", true},
        // It draws the icon from the folder as it is: dark grey on a dark panel.
        {"lxqt-panel", true},
        // Plasma recolours a named icon by the desktop's scheme, not by its panel: dark on a
        // dark panel under a light scheme.
        {"kded5", true},
        {"kded6", true},
        {"gnome-shell", false},
        {"xfce4-panel", false},
        {"", false},
    };
    for (const auto& host : hosts) {
        const QLatin1String process(host.process);
        EXPECT_EQ(StatusNotifierRegistration::wantsPictures(process), host.wantsPictures)
            << host.process;
        if (host.wantsPictures) {
            EXPECT_FALSE(StatusNotifierRegistration::showsLabels(process)) << host.process;
        }
    }

    // Exported for such a host, the item has neither label property, even empty.
    TrayHost host;
    StatusNotifierItem item(QStringLiteral("/nowhere"));
    const QString service = QStringLiteral("org.kde.StatusNotifierItem-test-label");
    QDBusConnection bus = QDBusConnection::sessionBus();
    const auto names = [&] {
        const QDBusMessage reply =
            host.call(service, QStringLiteral("org.freedesktop.DBus.Properties"),
                      QStringLiteral("GetAll"), {TrayHost::itemInterface});
        return qdbus_cast<QVariantMap>(reply.arguments().value(0)).keys();
    };
    ASSERT_TRUE(bus.registerService(service));
    ASSERT_TRUE(
        bus.registerObject(TrayHost::itemPath, &item, StatusNotifierItem::exportFlags(false)));
    QStringList keys = names();
    EXPECT_TRUE(keys.contains(QStringLiteral("IconName")));
    EXPECT_FALSE(keys.contains(QStringLiteral("XAyatanaLabel")));
    EXPECT_FALSE(keys.contains(QStringLiteral("XAyatanaLabelGuide")));
    bus.unregisterObject(TrayHost::itemPath);
    ASSERT_TRUE(
        bus.registerObject(TrayHost::itemPath, &item, StatusNotifierItem::exportFlags(true)));
    keys = names();
    EXPECT_TRUE(keys.contains(QStringLiteral("XAyatanaLabel")));
    EXPECT_TRUE(keys.contains(QStringLiteral("XAyatanaLabelGuide")));
    bus.unregisterObject(TrayHost::itemPath);
    bus.unregisterService(service);
}

#include "StatusNotifierButtonTest.moc"
