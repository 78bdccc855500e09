// Runs on a private session bus (dbus-run-session) against a fake notification server that is
// registered on its own connection, so every call and signal crosses the bus as a real message.

#include "platform/linux/session/DBusNotificationCenter.h"

#include "core/base/Log.h"
#include "support/EventLoop.h"
#include "support/FakeNotificationServer.h"
#include "support/MainThreadCalls.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

using namespace pendril;
using test::FakeNotificationServer;
using test::ReceivedNotify;

namespace {

// The fixed time each Harness clock starts at. Tests move h.now forward from it to make triggers
// due.
const QDateTime t0 = QDateTime(QDate(2026, 3, 14), QTime(9, 0), Qt::UTC);
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

// A separate named connection for the fake server. It owns the notification service name, and its
// signals come from a different sender than the centre's session bus connection.
QDBusConnection serverConnection()
{
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                         QStringLiteral("fake-notification-server"));
}

// The connection the signal is sent from matters: the centre only takes signals from the owner of
// the service name.
void emitSignal(const QDBusConnection& from, const QString& name, const QVariantList& arguments)
{
    QDBusMessage signal =
        QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.Notifications"), name);
    signal.setArguments(arguments);
    ASSERT_TRUE(from.send(signal));
}

// Builds a NotificationRequest from an identifier, a title, a body and a category. An optional
// trigger makes the centre hold the request until it is due.
NotificationRequest request(const char* identifier, const char* title, const char* body,
                            const char* category = "", std::optional<double> trigger = std::nullopt)
{
    return {QString::fromUtf8(identifier),
            {QString::fromUtf8(title), QString::fromUtf8(body), QString::fromUtf8(category)},
            trigger};
}

// A limit of 0 turns the flood guard off.
BusSignalGate::FloodGuard noFloodGuard()
{
    BusSignalGate::FloodGuard guard;
    guard.limit = 0;
    return guard;
}

// A centre on the test's session bus talking to a fresh fake server.
struct Harness {
    // The clock the centre reads through the lambda given to create.
    QDateTime now = t0;
    QDBusConnection connection = serverConnection();
    FakeNotificationServer server{connection};
    // Held by pointer so the destructor can destroy the centre before the fake server leaves the
    // bus.
    std::unique_ptr<DBusNotificationCenter> center;
    QList<std::pair<QString, QString>> responses;

    // The flood guard is off unless a test turns it on: a fast machine would trip it.
    explicit Harness(bool registerServer = true, DBusNotificationCenter::Sender sender = {},
                     BusSignalGate::FloodGuard guard = noFloodGuard())
    {
        EXPECT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
        // Without registration, nobody owns the service name, so posts fail on the bus.
        if (registerServer) {
            EXPECT_TRUE(connection.registerObject(path, &server, QDBusConnection::ExportAllSlots));
            EXPECT_TRUE(connection.registerService(service))
                << "the name is taken: run under dbus-run-session, not on a desktop's bus";
        }
        center = DBusNotificationCenter::create(
            QDBusConnection::sessionBus(), [this] { return now; }, sender, std::move(guard));
        // Records each response as the request identifier paired with the action id.
        center->setResponseHandler([this](const QString& request, const QString& action) {
            responses.append({request, action});
        });
        // One category with two actions. Their ids and labels make up the Notify action list, in
        // this order.
        center->setCategories(
            {{QStringLiteral("pendril.drift.nudge"),
              {{QStringLiteral("pendril.drift.hide"), QStringLiteral("Hide App")},
               {QStringLiteral("pendril.drift.snooze"), QStringLiteral("Allow 5 min")}}}});
    }

    ~Harness()
    {
        center.reset();
        connection.unregisterService(service);
        connection.unregisterObject(path);
    }

    bool waitForNotifies(qsizetype count)
    {
        // Waits for at least count calls in total, not count new ones.
        return test::waitUntil([&] { return server.notifies.size() >= count; });
    }

    // Posts a drift notification with buttons; the server's id for it, or 0.
    uint showDrift()
    {
        center->add(request("pendril.drift", "Back to focus?", "Slack.", "pendril.drift.nudge"));
        // Returns 0 when the Notify call never reaches the server. Otherwise it waits a further 50
        // ms so the reply carrying the id reaches the centre before anything depends on it.
        if (!waitForNotifies(server.notifies.size() + 1)) {
            return 0;
        }
        test::runEventLoop(50); // the answer with the id reaches the centre
        return server.notifies.constLast().id;
    }
};

} // namespace

TEST(DBusNotificationCenter, NoConnectedBusMeansNoCentre)
{
    const QDBusConnection nowhere = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/pendril-test-bus"), QStringLiteral("nowhere"));
    ASSERT_FALSE(nowhere.isConnected());
    // create refuses a connection that is not connected, rather than giving back a centre that
    // cannot post.
    EXPECT_EQ(DBusNotificationCenter::create(nowhere, [] { return t0; }), nullptr);
}

TEST(DBusNotificationCenter, NotifyCarriesTheTextsTheCategorysActionsAndNoSound)
{
    // The sender's desktop entry name and icon URL, which must turn up as the desktop-entry hint
    // and the app icon.
    Harness h(true, {QStringLiteral("pendril"), QStringLiteral("file:///opt/pendril.svg")});
    h.center->add(request("pendril.drift", "Back to focus?", "Slack is on your distractions list.",
                          "pendril.drift.nudge"));
    h.center->add(request("pendril.data", "Restored", "From a backup."));
    ASSERT_TRUE(h.waitForNotifies(2));

    const ReceivedNotify& drift = h.server.notifies[0];
    EXPECT_EQ(drift.appName, QStringLiteral("Pendril"));
    EXPECT_EQ(drift.replacesId, 0u);
    EXPECT_EQ(drift.summary, QStringLiteral("Back to focus?"));
    EXPECT_EQ(drift.body, QStringLiteral("Slack is on your distractions list."));
    EXPECT_EQ(drift.actions, QStringList({"pendril.drift.hide", "Hide App", "pendril.drift.snooze",
                                          "Allow 5 min"}));
    // The sender's identity, so the server shows its name and icon and files it under its entry.
    EXPECT_EQ(drift.appIcon, QStringLiteral("file:///opt/pendril.svg"));
    EXPECT_EQ(drift.hints,
              (QVariantMap{{QStringLiteral("suppress-sound"), true},
                           {QStringLiteral("desktop-entry"), QStringLiteral("pendril")}}));
    // An expire timeout of -1 leaves the timeout to the server.
    EXPECT_EQ(drift.expireTimeout, -1);

    const ReceivedNotify& data = h.server.notifies[1];
    EXPECT_EQ(data.summary, QStringLiteral("Restored"));
    EXPECT_TRUE(data.actions.isEmpty());
    EXPECT_EQ(data.hints.value(QStringLiteral("suppress-sound")), QVariant(true));
    EXPECT_EQ(data.appIcon, QStringLiteral("file:///opt/pendril.svg"));
    EXPECT_EQ(data.hints.value(QStringLiteral("desktop-entry")),
              QVariant(QStringLiteral("pendril")));
}

TEST(DBusNotificationCenter, PostingAgainReplacesAndWithdrawingClosesTheShownOne)
{
    Harness h;
    h.center->add(request("pendril.drift", "Back to focus?", "Slack is on your list."));
    ASSERT_TRUE(h.waitForNotifies(1));
    const uint first = h.server.notifies[0].id;
    test::runEventLoop(50); // the answer with the id arrives

    h.center->add(request("pendril.drift", "Back to focus?", "News is on your list."));
    ASSERT_TRUE(h.waitForNotifies(2));
    // Posting the same identifier again asks the server to replace the notification already shown
    // under the first id.
    EXPECT_EQ(h.server.notifies[1].replacesId, first);
    test::runEventLoop(50);

    // A withdrawal for an identifier that was never shown sends no close call, so the closed list
    // holds only the first id.
    h.center->removeDelivered({QStringLiteral("pendril.phase-end")}); // never shown: nothing
    h.center->removeDelivered({QStringLiteral("pendril.drift")});
    ASSERT_TRUE(test::waitUntil([&] { return !h.server.closed.isEmpty(); }));
    EXPECT_EQ(h.server.closed, QList<uint>({first}));

    h.center->add(request("pendril.drift", "Back to focus?", "Mail is on your list."));
    ASSERT_TRUE(h.waitForNotifies(3));
    // Once withdrawn, the identifier no longer maps to an id, so the next post starts afresh.
    EXPECT_EQ(h.server.notifies[2].replacesId, 0u) << "a withdrawn one is not replaced";
}

TEST(DBusNotificationCenter, TheBodyIsEscapedOnlyWhereTheServerRendersMarkup)
{
    struct Case {
        bool markup;
        const char* body;
    };
    // The body is escaped only when the server advertises body-markup. The summary goes unescaped
    // in both cases.
    const Case cases[] = {
        {true, "&lt;b&gt;Tom &amp; Jerry&lt;/b&gt; &lt;img src=&quot;x&quot;&gt;"},
        {false, "<b>Tom & Jerry</b> <img src=\"x\">"},
    };
    for (const Case& c : cases) {
        Harness h;
        if (c.markup) {
            h.server.capabilities << QStringLiteral("body-markup");
        }
        h.center->add(
            request("pendril.drift", "Back to <i>R&D</i>?", "<b>Tom & Jerry</b> <img src=\"x\">"));
        ASSERT_TRUE(h.waitForNotifies(1));
        EXPECT_EQ(h.server.notifies[0].body, QString::fromUtf8(c.body));
        EXPECT_EQ(h.server.notifies[0].summary, QStringLiteral("Back to <i>R&D</i>?"))
            << "the summary is plain text";
    }
}

TEST(DBusNotificationCenter, AnInvokedActionReachesTheHandlerOnlyForOwnNotifications)
{
    Harness h;
    const uint id = h.showDrift();
    ASSERT_NE(id, 0u);

    // Another program's notification, and a sender that does not own the server's name.
    emitSignal(h.connection, QStringLiteral("ActionInvoked"),
               {id + 100, QStringLiteral("pendril.drift.hide")});
    const QDBusConnection impostor =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("impostor"));
    emitSignal(impostor, QStringLiteral("ActionInvoked"),
               {id, QStringLiteral("pendril.drift.hide")});
    test::runEventLoop(200);
    EXPECT_TRUE(h.responses.isEmpty());

    emitSignal(h.connection, QStringLiteral("ActionInvoked"),
               {id, QStringLiteral("pendril.drift.snooze")});
    ASSERT_TRUE(test::waitUntil([&] { return !h.responses.isEmpty(); }));
    // The handler gets the request identifier, not the server's numeric id.
    EXPECT_EQ(h.responses,
              (QList<std::pair<QString, QString>>{{"pendril.drift", "pendril.drift.snooze"}}));
    QDBusConnection::disconnectFromBus(QStringLiteral("impostor"));
}

TEST(DBusNotificationCenter, AFloodOfSignalsAboutOthersNotificationsCostsTheMainThreadNothing)
{
    Harness h;
    const uint id = h.showDrift();
    ASSERT_NE(id, 0u);

    constexpr int flood = 4000;
    const test::MainThreadCalls calls;
    // 8000 signals about ids the centre does not know. The test allows fewer than 20 main-thread
    // calls while they are handled.
    for (int i = 0; i < flood; ++i) {
        emitSignal(h.connection, QStringLiteral("ActionInvoked"),
                   {id + 1 + uint(i), QStringLiteral("pendril.drift.hide")});
        emitSignal(h.connection, QStringLiteral("NotificationClosed"), {id + 1 + uint(i), 2u});
    }
    // Pendril's own comes through, after all the others.
    emitSignal(h.connection, QStringLiteral("ActionInvoked"),
               {id, QStringLiteral("pendril.drift.snooze")});
    ASSERT_TRUE(test::waitUntil([&] { return !h.responses.isEmpty(); }, 60'000));
    EXPECT_EQ(h.responses,
              (QList<std::pair<QString, QString>>{{"pendril.drift", "pendril.drift.snooze"}}));
    EXPECT_LT(calls.count(), 20);
}

TEST(DBusNotificationCenter, ANotificationTheServerClosedIsForgotten)
{
    Harness h;
    const uint id = h.showDrift();
    ASSERT_NE(id, 0u);

    // Reason 2 means the user dismissed it. After the close, the id is forgotten, so a later
    // action on it is ignored and the next post does not replace it.
    emitSignal(h.connection, QStringLiteral("NotificationClosed"), {id, 2u});
    test::runEventLoop(100);
    emitSignal(h.connection, QStringLiteral("ActionInvoked"),
               {id, QStringLiteral("pendril.drift.snooze")});
    h.center->add(request("pendril.drift", "Back to focus?", "News."));
    ASSERT_TRUE(h.waitForNotifies(2));
    EXPECT_EQ(h.server.notifies[1].replacesId, 0u);
    test::runEventLoop(100);
    EXPECT_TRUE(h.responses.isEmpty());
}

TEST(DBusNotificationCenter, AServerThatDoesNotAnswerHoldsNothingUpAndTheNewestPostWins)
{
    Harness h;
    // With replies held, the first Notify waits for its id. The centre must keep running, and
    // later posts under the same identifier wait behind that call.
    h.server.holdReplies = true;
    h.center->add(request("pendril.drift", "one", "1"));
    ASSERT_TRUE(h.waitForNotifies(1));

    // Posted while the first call waits for its id: held back, then sent as its replacement.
    h.center->add(request("pendril.drift", "two", "2"));
    h.center->add(request("pendril.drift", "three", "3"));
    test::runEventLoop(100);
    EXPECT_EQ(h.server.notifies.size(), 1);

    h.server.holdReplies = false;
    h.server.answerHeldCalls();
    ASSERT_TRUE(h.waitForNotifies(2));
    // Only the newest of the held-back posts is sent, as a replacement for the first id. "two" is
    // never shown.
    EXPECT_EQ(h.server.notifies[1].summary, QStringLiteral("three"));
    EXPECT_EQ(h.server.notifies[1].replacesId, h.server.notifies[0].id);
    test::runEventLoop(100);
    EXPECT_EQ(h.server.notifies.size(), 2);

    // Withdrawn while its call waits: closed once the id is known.
    h.server.holdReplies = true;
    h.center->add(request("pendril.data", "data", "notice"));
    ASSERT_TRUE(h.waitForNotifies(3));
    // Withdrawn before its id is known: the close can only be sent once the held reply arrives.
    h.center->removeDelivered({QStringLiteral("pendril.data")});
    test::runEventLoop(50);
    EXPECT_TRUE(h.server.closed.isEmpty());
    h.server.answerHeldCalls();
    ASSERT_TRUE(test::waitUntil([&] { return !h.server.closed.isEmpty(); }));
    EXPECT_EQ(h.server.closed, QList<uint>({h.server.notifies[2].id}));
}

TEST(DBusNotificationCenter, TriggeredRequestsAreSentWhenDueAndAfterAWake)
{
    Harness h;
    h.center->add(request("pendril.phase-end", "Focus complete", "Break.", "", 1500));
    h.center->add(request("pendril.meeting", "Standup", "Wrap up.", "", 480));
    // A pending request withdrawn before it is due is never sent.
    h.center->removePending({QStringLiteral("pendril.meeting")});
    test::runEventLoop(100);
    EXPECT_TRUE(h.server.notifies.isEmpty());

    // Moving the clock forward an hour and calling recheckTriggers acts like waking after the due
    // time. The request still pending is sent then.
    h.now = t0.addSecs(3600); // slept through the end
    h.center->recheckTriggers();
    ASSERT_TRUE(h.waitForNotifies(1));
    EXPECT_EQ(h.server.notifies[0].summary, QStringLiteral("Focus complete"));
    test::runEventLoop(100);
    EXPECT_EQ(h.server.notifies.size(), 1) << "the withdrawn one never shows";
}

TEST(DBusNotificationCenter, WithoutAServerAPostIsLoggedAndDropped)
{
    // Collects log lines. The message names the request and the D-Bus error the failed call
    // returned.
    Log::Capture log;
    Harness h(false);
    h.center->add(request("pendril.data", "Restored", "From a backup."));
    ASSERT_TRUE(test::waitUntil([&] { return !log.lines().isEmpty(); }));
    EXPECT_TRUE(log.lines().constFirst().startsWith(
        QStringLiteral("Pendril: couldn't show notification pendril.data: "
                       "org.freedesktop.DBus.Error.ServiceUnknown")))
        << log.lines().constFirst().toStdString();
}
