// Runs under a virtual X server and a private session bus (xvfb-run, dbus-run-session): the test
// plays the desktop's trays, a D-Bus tray (TrayHost.h) and an XEmbed tray manager
// (FakeTrayManager.h), and brings them up and down.

#include "shell/tray/TrayButton.h"

#include "FakeTrayManager.h"
#include "ProcessName.h"
#include "TrayHost.h"
#include "platform/linux/x11/X11TrayManager.h"
#include "shell/tray/DBusMenuExporter.h"
#include "shell/tray/DBusMenuTypes.h"
#include "shell/tray/StatusNotifierButton.h"
#include "support/EventLoop.h"
#include "support/FakeScheduler.h"

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QMenu>
#include <QTemporaryDir>

using namespace pendril;
using namespace pendril::test;
using Tray = TrayButton::Tray;

namespace {

// Stands for Qt's XEmbed icon: counts the icons alive and keeps what it was given.
class FakeXEmbedIcon : public StatusButton {
public:
    explicit FakeXEmbedIcon(int& alive)
        : m_alive(alive)
    {
        ++m_alive;
    }
    ~FakeXEmbedIcon() override { --m_alive; }

    std::optional<ButtonLook> look;
    QString text;
    void setLook(const ButtonLook& given) override { look = given; }
    void setAccessibleText(const QString& given) override { text = given; }
    std::optional<TrayAnchor> anchor() const override { return std::nullopt; }

private:
    int& m_alive;
};

struct Desktop {
    // The fake D-Bus tray plays GNOME Shell's, which shows the item's menu and drops an item
    // without one.
    ProcessName indicatorHost{"gnome-shell"};
    FakeScheduler scheduler;
    QTemporaryDir icons;
    QMenu menu;
    int xembedIcons = 0;
    FakeXEmbedIcon* lastIcon = nullptr;
    int inTrayChanges = 0;
    std::unique_ptr<TrayButton> button;

    // `withMenu`: whether the item has the menu that hosts ask for.
    void start(bool withMenu = true)
    {
        menu.addAction(QStringLiteral("Open Pendril"));
        auto item = std::make_unique<StatusNotifierButton>(QDBusConnection::sessionBus(), scheduler,
                                                           icons.path() + "/icons");
        button = std::make_unique<TrayButton>(
            std::move(item), std::make_unique<X11TrayManager>(XcbConnection::open()), [this] {
                auto icon = std::make_unique<FakeXEmbedIcon>(xembedIcons);
                lastIcon = icon.get();
                return icon;
            });
        if (withMenu) {
            button->setMenu(&menu);
        }
        QObject::connect(button.get(), &StatusButton::inTrayChanged, [this] { ++inTrayChanges; });
        ButtonLook look;
        look.dial = {0.5, DialGlyph::State::Style::running, false};
        button->setLook(look);
        button->setAccessibleText(QStringLiteral("Pendril, Focus, 12:30 remaining"));
    }
    bool shows(Tray tray) const
    {
        return button->tray() == tray && xembedIcons == (tray == Tray::xembed ? 1 : 0);
    }
    // Past the time a tray has to list a new item.
    void confirmTimeOver() { scheduler.advance(StatusNotifierRegistration::confirmSeconds); }
    // The tray lists the item, and the time for that is over.
    // Generous deadlines where the item registers: every icon file is written first, which a
    // busy machine with the sanitizers takes seconds over.
    static constexpr int registrationMs = 60000;
    bool listedBy(const TrayHost& tray)
    {
        if (!waitUntil([&] { return !tray.watcher->items().isEmpty(); }, registrationMs)) {
            return false;
        }
        confirmTimeOver();
        return true;
    }
};

// Calls the item's menu from the tray's connection, as a host that shows the menu does.
QDBusMessage callMenu(TrayHost& tray, const QString& service, const QString& method,
                      const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, StatusNotifierButton::menuPath,
                                                          DBusMenuExporter::interface, method);
    message.setArguments(arguments);
    QDBusPendingCallWatcher pending(tray.connection.asyncCall(message));
    EXPECT_TRUE(waitUntil([&] { return pending.isFinished(); }));
    return pending.reply();
}

} // namespace

TEST(TrayButton, FollowsTheTraysAsTheyComeAndGo)
{
    ASSERT_TRUE(XcbConnection::open()) << "run under an X server";
    Desktop desktop;
    desktop.start();
    EXPECT_TRUE(desktop.shows(Tray::none));
    EXPECT_FALSE(desktop.button->inTray());

    // An XEmbed tray comes (a panel with only a notification area): the icon, with the look and
    // the text it missed.
    FakeTrayManager xembedTray;
    xembedTray.take();
    ASSERT_TRUE(waitUntil([&] { return desktop.shows(Tray::xembed); }));
    EXPECT_EQ(desktop.inTrayChanges, 1);
    ASSERT_TRUE(desktop.lastIcon->look);
    EXPECT_EQ(desktop.lastIcon->look->dial.remaining, 0.5);
    EXPECT_EQ(desktop.lastIcon->text, QStringLiteral("Pendril, Focus, 12:30 remaining"));

    // A D-Bus tray comes and lists the item: the item moves there, and the XEmbed icon goes.
    auto dbusTray = std::make_unique<TrayHost>();
    ASSERT_TRUE(desktop.listedBy(*dbusTray));
    ASSERT_TRUE(waitUntil([&] { return desktop.shows(Tray::statusNotifier); }));
    EXPECT_EQ(desktop.inTrayChanges, 1) << "in a tray all along";

    // The D-Bus tray goes (its panel quits): back to the XEmbed tray, and again when it returns.
    dbusTray.reset();
    ASSERT_TRUE(waitUntil([&] { return desktop.shows(Tray::xembed); }));
    dbusTray = std::make_unique<TrayHost>(QStringLiteral("tray-host-again"));
    ASSERT_TRUE(desktop.listedBy(*dbusTray));
    ASSERT_TRUE(waitUntil([&] { return desktop.shows(Tray::statusNotifier); }));

    // Both go: no tray.
    dbusTray.reset();
    xembedTray.release();
    ASSERT_TRUE(waitUntil([&] { return desktop.shows(Tray::none); }));
    EXPECT_EQ(desktop.inTrayChanges, 2);
}

// A D-Bus tray whose host shows nothing of an item (none registered yet, as with Plasma's
// watcher before the shell) leaves it to the XEmbed tray until a host comes.
TEST(TrayButton, AnItemNoHostShowsFallsBackToTheXEmbedTrayUntilAHostComes)
{
    FakeTrayManager xembedTray;
    xembedTray.take();
    TrayHost dbusTray(QStringLiteral("tray-without-host"), {.host = false});
    Desktop desktop;
    desktop.start();
    ASSERT_TRUE(
        waitUntil([&] { return !dbusTray.watcher->items().isEmpty(); }, Desktop::registrationMs));
    // While the tray reads the item, nothing flashes up in the other one.
    runEventLoop(50);
    EXPECT_TRUE(desktop.shows(Tray::none));
    desktop.confirmTimeOver();
    ASSERT_TRUE(waitUntil([&] { return desktop.shows(Tray::xembed); }));

    QMetaObject::invokeMethod(dbusTray.watcher, "RegisterStatusNotifierHost", Qt::QueuedConnection,
                              Q_ARG(QString, QStringLiteral("a-host")));
    EXPECT_TRUE(waitUntil([&] { return desktop.shows(Tray::statusNotifier); }));
}

// Qt's tray icon is another D-Bus item wherever a D-Bus tray with a host runs at its first use:
// an item that such a tray refuses gets no icon rather than a second refused item, until the
// D-Bus tray goes.
TEST(TrayButton, ARefusedItemMakesNoQtIconWhileTheDBusTrayRuns)
{
    FakeTrayManager xembedTray;
    xembedTray.take();
    auto dbusTray = std::make_unique<TrayHost>();
    Desktop desktop;
    desktop.start(false);
    ASSERT_TRUE(waitUntil([&] { return !dbusTray->watcher->refused().isEmpty(); },
                          Desktop::registrationMs));
    desktop.confirmTimeOver();
    ASSERT_TRUE(waitUntil([&] {
        return desktop.button->item()->registration().state() ==
               StatusNotifierRegistration::State::refused;
    }));
    EXPECT_TRUE(desktop.shows(Tray::none));

    dbusTray.reset();
    EXPECT_TRUE(waitUntil([&] { return desktop.shows(Tray::xembed); }));
}

// A D-Bus tray that refuses the item and then hangs: whether it has a host is unknown, so Qt's
// icon, which would ask it and wait for the answer, is not made; nothing waits for the tray, and
// its late answer changes nothing.
TEST(TrayButton, AHungTrayIsNeverWaitedFor)
{
    FakeTrayManager xembedTray;
    xembedTray.take();
    TrayHost hung(QStringLiteral("hung-tray"), {.stalls = true});
    Desktop desktop;
    desktop.start();
    ASSERT_TRUE(waitUntil(
        [&] {
            return desktop.button->item()->registration().state() ==
                   StatusNotifierRegistration::State::refused;
        },
        Desktop::registrationMs));
    runEventLoop(50);
    EXPECT_TRUE(desktop.shows(Tray::none));
    EXPECT_EQ(desktop.button->item()->registration().hostRegistered(), std::nullopt);

    hung.watcher->unstall();
    ASSERT_TRUE(waitUntil(
        [&] { return desktop.button->item()->registration().hostRegistered().has_value(); }));
    EXPECT_TRUE(desktop.shows(Tray::none)) << "Qt's icon would be a D-Bus item there";
}

// GNOME Shell's host gives the time of the click or key that chose an entry of the item's menu;
// the popover's controller, which holds this button and not the item inside it, asks the window
// manager for the focus with that time.
TEST(TrayButton, PassesOnTheTimeOfAChoiceInTheItemsMenu)
{
    Desktop desktop;
    desktop.start();
    QList<quint32> told;
    QObject::connect(desktop.button.get(), &StatusButton::menuChosenAt,
                     [&](quint32 userTime) { told.append(userTime); });
    TrayHost dbusTray;
    ASSERT_TRUE(desktop.listedBy(dbusTray));
    ASSERT_TRUE(waitUntil([&] { return desktop.shows(Tray::statusNotifier); }));

    const QString service = desktop.button->item()->service();
    const QDBusMessage layout =
        callMenu(dbusTray, service, QStringLiteral("GetLayout"), {0, -1, QStringList()});
    ASSERT_EQ(layout.type(), QDBusMessage::ReplyMessage) << layout.errorMessage().toStdString();
    const QList<DBusMenuLayoutItem> entries =
        qdbus_cast<DBusMenuLayoutItem>(layout.arguments().value(1)).children;
    ASSERT_FALSE(entries.isEmpty());
    int chosen = 0;
    QObject::connect(desktop.menu.actions().first(), &QAction::triggered, [&] { ++chosen; });

    callMenu(dbusTray, service, QStringLiteral("Event"),
             {entries.first().id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)),
              4242u});
    ASSERT_TRUE(waitUntil([&] { return chosen == 1; }));
    EXPECT_EQ(told, QList<quint32>{4242});
}
