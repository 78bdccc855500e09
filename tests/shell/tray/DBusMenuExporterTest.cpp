// Runs on a private session bus (dbus-run-session): a menu host on a connection of its own reads
// the exported tray menu and clicks its entries, as the indicator panels do.

#include "shell/tray/DBusMenuExporter.h"

#include "TrayHost.h"
#include "app/Updater.h"
#include "shell/tray/TrayMenu.h"
#include "support/EventLoop.h"
#include "support/FakeUpdaterBackend.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QMenu>

using namespace pendril;
using namespace pendril::test;

namespace {

const QString menuPath = QStringLiteral("/MenuBar");

// The tray menu of a program whose updater has a backend, exported on the session bus, and a
// host that reads it.
struct MenuHost {
    FakeUpdaterBackend* backend = nullptr;
    Updater updater{Bundle{QStringLiteral("1.0"), QStringLiteral("1"), QString()},
                    [this](Updater&) {
                        auto made = std::make_unique<FakeUpdaterBackend>();
                        backend = made.get();
                        return made;
                    }};
    int opened = 0;
    int quits = 0;
    std::unique_ptr<QMenu> menu = TrayMenu::make(
        updater, nullptr, [this] { ++opened; }, [this] { ++quits; });
    DBusMenuExporter exporter{menu.get()};
    QDBusConnection host =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("menu-host"));

    MenuHost()
    {
        registerDBusMenuTypes();
        EXPECT_TRUE(QDBusConnection::sessionBus().registerObject(
            menuPath, &exporter,
            QDBusConnection::ExportAllProperties | QDBusConnection::ExportScriptableSlots |
                QDBusConnection::ExportScriptableSignals))
            << "run under dbus-run-session";
    }
    ~MenuHost()
    {
        QDBusConnection::sessionBus().unregisterObject(menuPath);
        QDBusConnection::disconnectFromBus(QStringLiteral("menu-host"));
    }

    // Calls the menu without blocking, since it answers on this thread.
    QDBusMessage call(const QString& method, const QVariantList& arguments)
    {
        QDBusMessage message =
            QDBusMessage::createMethodCall(QDBusConnection::sessionBus().baseService(), menuPath,
                                           DBusMenuExporter::interface, method);
        message.setArguments(arguments);
        QDBusPendingCallWatcher pending(host.asyncCall(message));
        EXPECT_TRUE(waitUntil([&] { return pending.isFinished(); }));
        return pending.reply();
    }
    DBusMenuLayoutItem layout()
    {
        const QDBusMessage reply = call(QStringLiteral("GetLayout"), {0, -1, QStringList()});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return qdbus_cast<DBusMenuLayoutItem>(reply.arguments().value(1));
    }
    // The entry's id, by its label.
    int idOf(const QString& label)
    {
        for (const DBusMenuLayoutItem& child : layout().children) {
            if (child.properties.value(QStringLiteral("label")) == label) {
                return child.id;
            }
        }
        return -1;
    }
    QDBusMessage click(int id, uint timestamp = 0)
    {
        return call(QStringLiteral("Event"), {id, QStringLiteral("clicked"),
                                              QVariant::fromValue(QDBusVariant(0)), timestamp});
    }
};

} // namespace

TEST(DBusMenuExporter, OpenPendrilFirstThenTheMoreMenuWithItsDividersAndStates)
{
    MenuHost menu;
    const DBusMenuLayoutItem root = menu.layout();
    EXPECT_EQ(root.id, 0);
    EXPECT_EQ(root.properties.value(QStringLiteral("children-display")), QStringLiteral("submenu"));
    QStringList shown;
    for (const DBusMenuLayoutItem& child : root.children) {
        EXPECT_TRUE(child.children.isEmpty());
        EXPECT_EQ(child.properties.value(QStringLiteral("visible")), true);
        if (child.properties.value(QStringLiteral("type")) == QStringLiteral("separator")) {
            shown << QStringLiteral("—");
            continue;
        }
        const bool enabled = child.properties.value(QStringLiteral("enabled")).toBool();
        shown << child.properties.value(QStringLiteral("label")).toString() +
                     (enabled ? QString() : QStringLiteral(" (disabled)"));
    }
    // The keys are the popover's: the menu shows none of them.
    EXPECT_EQ(shown, (QStringList{"Open Pendril", "—", "Statistics…", "Settings…", "—",
                                  "What's New", "Check for Updates…", "—", "Quit Pendril"}));

    // A host may ask for some properties of some entries; an id it does not know is left out.
    const QDBusMessage some = menu.call(QStringLiteral("GetGroupProperties"),
                                        {QVariant::fromValue(QList<int>{root.children[0].id, 99}),
                                         QStringList{QStringLiteral("label")}});
    const auto items = qdbus_cast<QList<DBusMenuItem>>(some.arguments().value(0));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].properties,
              (QVariantMap{{QStringLiteral("label"), QStringLiteral("Open Pendril")}}));
    const QDBusMessage unknown = menu.call(QStringLiteral("GetLayout"), {99, -1, QStringList()});
    EXPECT_EQ(unknown.type(), QDBusMessage::ErrorMessage);
}

TEST(DBusMenuExporter, TheUpdateItemIsKeptCurrentWithOneAnnouncementPerTurn)
{
    MenuHost menu;
    const int update = menu.idOf(QStringLiteral("Check for Updates…"));
    ASSERT_GT(update, 0);
    SignalCounter announcements;
    ASSERT_TRUE(menu.host.connect(QDBusConnection::sessionBus().baseService(), menuPath,
                                  DBusMenuExporter::interface,
                                  QStringLiteral("ItemsPropertiesUpdated"), &announcements,
                                  SLOT(receivedMessage(QDBusMessage))));

    // A background check finds an update, and the framework cannot start another check: the
    // title and the enabled state change in one turn, and go out as one announcement.
    menu.updater.willHandleShowingUpdate(false, false);
    menu.backend->canCheck = false;
    menu.backend->observer();
    ASSERT_TRUE(waitUntil([&] { return announcements.count > 0; }));
    runEventLoop(50);
    EXPECT_EQ(announcements.count, 1);
    const auto updated = qdbus_cast<QList<DBusMenuItem>>(announcements.lastArguments.value(0));
    ASSERT_EQ(updated.size(), 1);
    EXPECT_EQ(updated[0].id, update);
    EXPECT_EQ(updated[0].properties.value(QStringLiteral("label")),
              QStringLiteral("Update Available…"));
    EXPECT_EQ(updated[0].properties.value(QStringLiteral("enabled")), false);
    EXPECT_EQ(menu.idOf(QStringLiteral("Update Available…")), update) << "the same entry";
}

TEST(DBusMenuExporter, AClickTriggersItsEntry)
{
    MenuHost menu;
    const QDBusMessage open = menu.click(menu.idOf(QStringLiteral("Open Pendril")));
    EXPECT_EQ(open.type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(waitUntil([&] { return menu.opened == 1; }));

    // Without a check available the update entry is disabled: a click does nothing.
    menu.backend->canCheck = false;
    menu.backend->observer();
    menu.click(menu.idOf(QStringLiteral("Check for Updates…")));
    // Opening, hovering and closing the menu are events too; they trigger nothing.
    menu.call(QStringLiteral("Event"),
              {menu.idOf(QStringLiteral("Quit Pendril")), QStringLiteral("hovered"),
               QVariant::fromValue(QDBusVariant(0)), 0u});
    runEventLoop(50);
    EXPECT_EQ(menu.backend->checks, 0);
    EXPECT_EQ(menu.quits, 0);

    menu.click(menu.idOf(QStringLiteral("Quit Pendril")));
    EXPECT_TRUE(waitUntil([&] { return menu.quits == 1; }));
    EXPECT_EQ(menu.click(99).type(), QDBusMessage::ErrorMessage);
}

TEST(DBusMenuExporter, LabelsTakeTheProtocolsMnemonicsAndNoKeys)
{
    const struct {
        const char* text;
        const char* label;
    } cases[] = {
        {"Statistics…\tCtrl+S", "Statistics…"}, {"&Open", "_Open"}, {"Save && Quit", "Save & Quit"},
        {"snake_case", "snake__case"},          {"&_", "___"},      {"trailing &", "trailing &"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DBusMenuExporter::label(QString::fromUtf8(c.text)), QString::fromUtf8(c.label))
            << c.text;
    }
}

TEST(DBusMenuExporter, AHostsClickTellsTheUsersTimeBeforeItsEntryRuns)
{
    MenuHost menu;
    // Each time told, with how many openings had run by then.
    QList<std::pair<uint, int>> told;
    QObject::connect(&menu.exporter, &DBusMenuExporter::clickedAt,
                     [&](uint timestamp) { told.append({timestamp, menu.opened}); });

    const int open = menu.idOf(QStringLiteral("Open Pendril"));
    menu.click(open, 5000);
    ASSERT_TRUE(waitUntil([&] { return menu.opened == 1; }));
    EXPECT_EQ(told, (QList<std::pair<uint, int>>{{5000, 0}}));

    // A host that gives no time, and a click on a disabled entry, tell none.
    menu.click(open, 0);
    ASSERT_TRUE(waitUntil([&] { return menu.opened == 2; }));
    menu.backend->canCheck = false;
    menu.backend->observer();
    menu.click(menu.idOf(QStringLiteral("Check for Updates…")), 6000);
    runEventLoop(50);
    EXPECT_EQ(told.size(), 1);

    // Events in a group carry their own times.
    DBusMenuEvent event;
    event.id = open;
    event.eventId = QStringLiteral("clicked");
    event.data = QDBusVariant(0);
    event.timestamp = 7000;
    menu.call(QStringLiteral("EventGroup"),
              {QVariant::fromValue(QList<DBusMenuEvent>{event})});
    ASSERT_TRUE(waitUntil([&] { return menu.opened == 3; }));
    EXPECT_EQ(told, (QList<std::pair<uint, int>>{{5000, 0}, {7000, 2}}));
}
