// Runs on a virtual X server of its own (support/run-on-x-server), as the window manager of the
// desktop in support/X11Desktop.h.

#include "support/X11Desktop.h"

#include "platform/linux/processes/ProcessFacts.h"
#include "platform/linux/x11/DpmsScreenWatcher.h"
#include "platform/linux/x11/X11FrontAppSource.h"
#include "platform/linux/x11/X11RunningApp.h"
#include "support/EventLoop.h"
#include "support/FakeAppCatalog.h"
#include "support/FakeRunningApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include <cstdlib>
#include <deque>
#include <xcb/xcb.h>

using pendril::RunningAppPtr;
using pendril::XcbConnection;
namespace test = pendril::test;
using Window = XcbConnection::Window;

namespace {

using pendril::test::Client;
using pendril::test::Desktop;
using pendril::test::Message;

// Two installed apps: an editor found by its window class, whose window claims to be this
// process (the server knows better), and a chat app with two windows found by its own id.
class X11FrontAppSource : public Desktop {
protected:
    X11FrontAppSource()
    {
        catalog.apps.insert(QStringLiteral("org.example.Editor"),
                            {QStringLiteral("Editor"), QStringLiteral("EditorWindow")});
        catalog.apps.insert(QStringLiteral("chat"), {QStringLiteral("Chat"), QString()});
    }

    const Client& launchEditor()
    {
        return launch({QStringLiteral("1"), QStringLiteral("--class"), QStringLiteral("editor"),
                       QStringLiteral("EditorWindow"), QStringLiteral("--claim-pid"),
                       QString::number(ownPid)});
    }
    const Client& launchChat()
    {
        return launch({QStringLiteral("2"), QStringLiteral("--gtk-id"), QStringLiteral("chat")});
    }

    // "pid id name", "-" for what is unknown.
    static QString describe(const RunningAppPtr& app)
    {
        return QStringLiteral("%1 %2 %3")
            .arg(app->processID())
            .arg(app->appID().value_or(QStringLiteral("-")),
                 app->displayName().value_or(QStringLiteral("-")));
    }
    // How the editor and the chat are described once in front.
    static QString editorInFront(const Client& editor)
    {
        return QStringLiteral("%1 org.example.Editor Editor").arg(editor.pid);
    }
    static QString chatInFront(const Client& chat)
    {
        return QStringLiteral("%1 chat Chat").arg(chat.pid);
    }

    // A source on the desktop whose news goes to `events`: each app that comes to front as
    // describe() gives it, "none" when no app is in front.
    std::unique_ptr<pendril::X11FrontAppSource> follow()
    {
        auto source =
            std::make_unique<pendril::X11FrontAppSource>(XcbConnection::open(), catalog, ownPid);
        QObject::connect(source.get(), &pendril::X11FrontAppSource::appActivated,
                         [this](const RunningAppPtr& app) { events << describe(app); });
        QObject::connect(source.get(), &pendril::X11FrontAppSource::frontCleared,
                         [this] { events << QStringLiteral("none"); });
        return source;
    }
    // Whether the events told become `expected`, once as many came.
    bool eventsBecome(const QStringList& expected)
    {
        test::waitUntil([&] { return events.size() >= expected.size(); }, 20000);
        return events == expected;
    }

    test::FakeAppCatalog catalog;
    const qint64 ownPid = QCoreApplication::applicationPid();
    QStringList events;
};
class X11RunningApp : public Desktop {};
class DpmsScreenWatcher : public testing::Test {};

TEST_F(X11FrontAppSource, ActivationsNameEachNewAppInFrontByItsOwnPid)
{
    const Client& editor = launchEditor();
    const Client& chat = launchChat();
    const Client& stray = launch(
        {QStringLiteral("1"), QStringLiteral("--gtk-id"), QStringLiteral("../../etc/passwd")});

    pendril::X11FrontAppSource source(XcbConnection::open(), catalog, ownPid);
    ASSERT_TRUE(source.available());
    EXPECT_EQ(source.frontmost(), nullptr);
    QStringList activations;
    QObject::connect(&source, &pendril::X11FrontAppSource::appActivated,
                     [&](const RunningAppPtr& app) { activations << describe(app); });
    const auto activationsBecome = [&](const QStringList& expected) {
        return test::waitUntil([&] { return activations.size() >= expected.size(); }, 20000) &&
               activations == expected;
    };
    const QString editorSeen = editorInFront(editor);
    const QString chatSeen = chatInFront(chat);

    setRoot("_NET_CLIENT_LIST_STACKING",
            {m_ownWindow, editor.windows[0], chat.windows[0], chat.windows[1]});
    setRoot("_NET_ACTIVE_WINDOW", {editor.windows[0]});
    ASSERT_TRUE(activationsBecome({editorSeen})) << activations.join(u'\n').toStdString();
    setRoot("_NET_ACTIVE_WINDOW", {chat.windows[0]});
    ASSERT_TRUE(activationsBecome({editorSeen, chatSeen}));

    // Another window of the same app, and our own window over that app: nothing new. (Changes
    // that come quickly may be read together, as the latest state.)
    setRoot("_NET_ACTIVE_WINDOW", {chat.windows[1]});
    setRoot("_NET_ACTIVE_WINDOW", {m_ownWindow});
    test::runEventLoop(200);
    // Our own window over the editor: the editor is in front.
    setRoot("_NET_CLIENT_LIST_STACKING",
            {chat.windows[0], chat.windows[1], editor.windows[0], m_ownWindow});
    setRoot("_NET_ACTIVE_WINDOW", {m_ownWindow});
    ASSERT_TRUE(activationsBecome({editorSeen, chatSeen, editorSeen}))
        << activations.join(u'\n').toStdString();
    // None is no window at all; an app whose own id names nothing installed is known by its pid.
    setRoot("_NET_ACTIVE_WINDOW", {0});
    test::runEventLoop(200);
    setRoot("_NET_ACTIVE_WINDOW", {stray.windows[0]});
    EXPECT_TRUE(activationsBecome(
        {editorSeen, chatSeen, editorSeen, QStringLiteral("%1 pid.%1 -").arg(stray.pid)}))
        << activations.join(u'\n').toStdString();
    EXPECT_EQ(source.frontmost()->processID(), stray.pid);
}

TEST_F(X11FrontAppSource, RunningAppsNameEachInstalledAppOnceAndNeverThisProcess)
{
    const Client& editor = launchEditor();
    const Client& chat = launchChat();
    const Client& stray = launch({QStringLiteral("1")});
    pendril::X11FrontAppSource source(XcbConnection::open(), catalog, ownPid);
    const auto running = [&source] {
        QStringList apps;
        for (const RunningAppPtr& app : source.runningApps()) {
            apps << describe(app);
        }
        return apps;
    };

    EXPECT_EQ(running(), QStringList()) << "no client list yet";
    // Our own window is left out, the editor that claims our pid is not; the chat's two windows
    // make one entry, and an app that resolves to nothing installed is not offered.
    setRoot("_NET_CLIENT_LIST",
            {chat.windows[1], m_ownWindow, editor.windows[0], stray.windows[0], chat.windows[0]});
    EXPECT_EQ(running(),
              (QStringList{QStringLiteral("%1 chat Chat").arg(chat.pid),
                           QStringLiteral("%1 org.example.Editor Editor").arg(editor.pid)}));
    setRoot("_NET_CLIENT_LIST", {editor.windows[0]});
    EXPECT_EQ(running(),
              (QStringList{QStringLiteral("%1 org.example.Editor Editor").arg(editor.pid)}))
        << "asked again each time";

    pendril::X11FrontAppSource none(nullptr, catalog, 1);
    EXPECT_TRUE(none.runningApps().isEmpty());
}

TEST_F(X11FrontAppSource, PanelsDocksTheDesktopAndTheTrayAreNoAppsTheLastAppKeepsTheFront)
{
    // Each would resolve to an installed app, so only its kind keeps it out.
    for (const char* id : {"org.example.Panel", "org.example.Files", "org.example.Tray"}) {
        catalog.apps.insert(QLatin1String(id), {QLatin1String(id), QString()});
    }
    const Client& editor = launchEditor();
    const Client& chat = launchChat();
    const Client& dock =
        launch({QStringLiteral("1"), QStringLiteral("--type"), QStringLiteral("dock"),
                QStringLiteral("--gtk-id"), QStringLiteral("org.example.Panel")});
    const Client& desktop =
        launch({QStringLiteral("1"), QStringLiteral("--type"), QStringLiteral("desktop"),
                QStringLiteral("--gtk-id"), QStringLiteral("org.example.Files")});
    // A tray manager: its first window owns the tray selection, its second is an ordinary one
    // (a panel's preferences).
    const Client& tray =
        launch({QStringLiteral("2"), QStringLiteral("--gtk-id"), QStringLiteral("org.example.Tray"),
                QStringLiteral("--tray-manager")});

    pendril::X11FrontAppSource source(XcbConnection::open(), catalog, ownPid);
    QStringList activations;
    QObject::connect(&source, &pendril::X11FrontAppSource::appActivated,
                     [&](const RunningAppPtr& app) { activations << describe(app); });
    const QString editorSeen = editorInFront(editor);
    const QString chatSeen = chatInFront(chat);

    setRoot("_NET_CLIENT_LIST_STACKING", {desktop.windows[0], editor.windows[0], chat.windows[0],
                                          m_ownWindow, dock.windows[0], tray.windows[1]});
    setRoot("_NET_ACTIVE_WINDOW", {chat.windows[0]});
    ASSERT_TRUE(test::waitUntil([&] { return activations.size() == 1; }, 20000));
    int cleared = 0;
    QObject::connect(&source, &pendril::X11FrontAppSource::frontCleared, [&] { ++cleared; });
    for (const Window window : {dock.windows[0], tray.windows[1]}) {
        setRoot("_NET_ACTIVE_WINDOW", {window});
        test::runEventLoop(100);
    }
    EXPECT_EQ(activations, QStringList{chatSeen}) << activations.join(u'\n').toStdString();
    ASSERT_TRUE(source.frontmost());
    EXPECT_EQ(source.frontmost()->processID(), chat.pid);
    EXPECT_EQ(cleared, 0);

    // Our own window in front, with the tray and the dock stacked above it and the editor just
    // below: the editor is the app in front.
    setRoot("_NET_CLIENT_LIST_STACKING", {desktop.windows[0], chat.windows[0], editor.windows[0],
                                          m_ownWindow, dock.windows[0], tray.windows[1]});
    setRoot("_NET_ACTIVE_WINDOW", {m_ownWindow});
    EXPECT_TRUE(test::waitUntil([&] { return activations.size() == 2; }, 20000));
    EXPECT_EQ(activations, (QStringList{chatSeen, editorSeen}));
}

// The bare desktop: the desktop's own window active, no window active (the last one minimised or
// closed), or one already gone. No app is in front then, and our own window over it changes that
// only when another app's window is still shown.
TEST_F(X11FrontAppSource, NoAppIsInFrontWhenNoAppsWindowIs)
{
    catalog.apps.insert(QStringLiteral("org.example.Files"), {QStringLiteral("Files"), QString()});
    const Client& editor = launchEditor();
    const Client& chat = launchChat();
    const Client& desktop =
        launch({QStringLiteral("1"), QStringLiteral("--type"), QStringLiteral("desktop"),
                QStringLiteral("--gtk-id"), QStringLiteral("org.example.Files")});
    const auto source = follow();
    const QString editorSeen = editorInFront(editor);
    const QString chatSeen = chatInFront(chat);
    const auto minimize = [this](Window window) {
        const XcbConnection::Atom hidden = m_wm->atom("_NET_WM_STATE_HIDDEN");
        xcb_change_property(m_wm->get(), XCB_PROP_MODE_REPLACE, window, m_wm->atom("_NET_WM_STATE"),
                            XCB_ATOM_ATOM, 32, 1, &hidden);
        sync();
    };
    setRoot("_NET_CLIENT_LIST_STACKING",
            {desktop.windows[0], editor.windows[0], chat.windows[0], m_ownWindow});

    setRoot("_NET_ACTIVE_WINDOW", {chat.windows[0]});
    ASSERT_TRUE(eventsBecome({chatSeen})) << events.join(u'\n').toStdString();
    setRoot("_NET_ACTIVE_WINDOW", {desktop.windows[0]});
    ASSERT_TRUE(eventsBecome({chatSeen, "none"})) << events.join(u'\n').toStdString();
    EXPECT_EQ(source->frontmost(), nullptr);
    setRoot("_NET_ACTIVE_WINDOW", {chat.windows[0]});
    ASSERT_TRUE(eventsBecome({chatSeen, "none", chatSeen})) << events.join(u'\n').toStdString();
    setRoot("_NET_ACTIVE_WINDOW", {0});
    ASSERT_TRUE(eventsBecome({chatSeen, "none", chatSeen, "none"}))
        << events.join(u'\n').toStdString();
    // The chat minimised, the editor still shown: our window over them stands for the editor.
    minimize(chat.windows[0]);
    setRoot("_NET_ACTIVE_WINDOW", {m_ownWindow});
    ASSERT_TRUE(eventsBecome({chatSeen, "none", chatSeen, "none", editorSeen}))
        << events.join(u'\n').toStdString();
    // Every window minimised: our window stands for nobody.
    minimize(editor.windows[0]);
    setRoot("_NET_ACTIVE_WINDOW", {0});
    setRoot("_NET_ACTIVE_WINDOW", {m_ownWindow});
    ASSERT_TRUE(eventsBecome({chatSeen, "none", chatSeen, "none", editorSeen, "none"}))
        << events.join(u'\n').toStdString();
    test::runEventLoop(200);
    EXPECT_EQ(events.size(), 6) << events.join(u'\n').toStdString();
    // A window manager that leaves a minimised window active (openbox, xfwm4 when no other
    // window can take the focus): no app is in front either, as soon as it is minimised.
    xcb_delete_property(m_wm->get(), chat.windows[0], m_wm->atom("_NET_WM_STATE"));
    setRoot("_NET_ACTIVE_WINDOW", {chat.windows[0]});
    ASSERT_TRUE(test::waitUntil([&] { return events.size() == 7; }, 20000));
    minimize(chat.windows[0]);
    ASSERT_TRUE(test::waitUntil([&] { return events.size() == 8; }, 20000))
        << "the active window's own state was not followed";
    EXPECT_EQ(events.mid(6), (QStringList{chatSeen, "none"}));
}

// Whoever awaits a reply on the source's connection (the source listing the running apps, the
// app in front hiding and waiting for the window manager) takes the news that came meanwhile
// off the socket; the source still tells it. (Each change is made and reaches the connection
// before that reply is asked for.)
TEST_F(X11FrontAppSource, NewsReadWhileAnotherReplyWasAwaitedIsStillTold)
{
    const Client& editor = launchEditor();
    const Client& chat = launchChat();
    const auto source = follow();
    const QString editorSeen = editorInFront(editor);
    const QString chatSeen = chatInFront(chat);
    const auto setWindow = [this](Window window, const char* property, XcbConnection::Atom type,
                                  std::uint32_t value) {
        xcb_change_property(m_wm->get(), XCB_PROP_MODE_REPLACE, window, m_wm->atom(property), type,
                            32, 1, &value);
        sync();
    };
    setRoot("_NET_CLIENT_LIST_STACKING", {editor.windows[0], chat.windows[0], chat.windows[1]});

    // The editor comes to front, read with the running apps.
    setRoot("_NET_ACTIVE_WINDOW", {editor.windows[0]});
    source->runningApps();
    ASSERT_TRUE(eventsBecome({editorSeen})) << events.join(u'\n').toStdString();
    // Minimised and left active (openbox, xfwm4): its own state, read the same way.
    setWindow(editor.windows[0], "_NET_WM_STATE", XCB_ATOM_ATOM,
              m_wm->atom("_NET_WM_STATE_HIDDEN"));
    source->runningApps();
    ASSERT_TRUE(eventsBecome({editorSeen, "none"})) << events.join(u'\n').toStdString();

    // The chat in front is hidden: the window manager iconifies it and leaves no window active,
    // and the hide's wait for that reads the news.
    setRoot("_NET_ACTIVE_WINDOW", {chat.windows[0]});
    ASSERT_TRUE(eventsBecome({editorSeen, "none", chatSeen})) << events.join(u'\n').toStdString();
    const RunningAppPtr app = source->frontmost();
    ASSERT_TRUE(app);
    for (const Window window : chat.windows) {
        setWindow(window, "WM_STATE", m_wm->atom("WM_STATE"), 3);
    }
    setRoot("_NET_ACTIVE_WINDOW", {0});
    std::optional<bool> hidden;
    app->hide([&hidden](bool done, const QString&) { hidden = done; });
    EXPECT_EQ(hidden, true);
    EXPECT_TRUE(eventsBecome({editorSeen, "none", chatSeen, "none"}))
        << "the bare desktop after the hide was not told: " << events.join(u'\n').toStdString();
}

TEST_F(X11FrontAppSource, WaylandSessionsAndMissingServersAreUnavailable)
{
    const QList<std::tuple<QByteArray, QByteArray, bool>> cases{
        {"wayland", "", true},   {"wayland", "wayland-0", true},
        {"", "wayland-0", true}, {"x11", "wayland-0", false},
        {"x11", "", false},      {"", "", false},
    };
    for (const auto& [type, display, wayland] : cases) {
        EXPECT_EQ(pendril::X11FrontAppSource::isWaylandSession(type, display), wayland)
            << type.constData() << " " << display.constData();
    }
    test::FakeAppCatalog catalog;
    const pendril::X11FrontAppSource none(nullptr, catalog, 1);
    EXPECT_FALSE(none.available());
    EXPECT_EQ(none.frontmost(), nullptr);
}

TEST_F(X11RunningApp, HidingIconifiesEveryWindowActivatingRaisesTheTopOne)
{
    const Client& chat = launch({QStringLiteral("2")});
    const Client& editor = launch({QStringLiteral("1")});
    setRoot("_NET_CLIENT_LIST_STACKING", {chat.windows[0], editor.windows[0], chat.windows[1]});
    pendril::X11RunningApp app(XcbConnection::open(), chat.pid, 0, QStringLiteral("chat"),
                               std::nullopt);

    // The answer is what the window manager did: here it iconifies both windows.
    const auto setState = [this](Window window, std::uint32_t state) {
        const XcbConnection::Atom wmState = m_wm->atom("WM_STATE");
        const std::uint32_t value[] = {state, 0};
        xcb_change_property(m_wm->get(), XCB_PROP_MODE_REPLACE, window, wmState, wmState, 32, 2,
                            value);
        sync();
    };
    std::optional<std::pair<bool, QString>> answer;
    const auto hide = [&] {
        answer.reset();
        app.hide([&answer](bool hidden, const QString& whyNot) { answer = {hidden, whyNot}; });
    };
    hide();
    ASSERT_EQ(messages(2).size(), 2);
    EXPECT_FALSE(answer) << "answered before the window manager did anything";
    setState(chat.windows[0], 3);
    setState(chat.windows[1], 3);
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }, 20000));
    EXPECT_EQ(*answer, std::make_pair(true, QString()));
    ASSERT_TRUE(app.unhideAndActivate());
    EXPECT_EQ(messages(3), (QList<Message>{{chat.windows[0], "WM_CHANGE_STATE", 3},
                                           {chat.windows[1], "WM_CHANGE_STATE", 3},
                                           {chat.windows[1], "_NET_ACTIVE_WINDOW", 2}}));

    // A window manager that ignores the request (it iconifies one window of two): not hidden,
    // and the journal can say why.
    setState(chat.windows[0], 1);
    setState(chat.windows[1], 1);
    hide();
    ASSERT_EQ(messages(5).size(), 5);
    setState(chat.windows[0], 3);
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }, 20000));
    EXPECT_FALSE(answer->first);
    EXPECT_TRUE(answer->second.contains(QStringLiteral("ignores"))) << answer->second.toStdString();

    // Without a window manager there is no one to ask.
    removeFromRoot("_NET_SUPPORTING_WM_CHECK");
    EXPECT_EQ(test::hideAnswer(app), false);
    EXPECT_FALSE(app.unhideAndActivate());
}

TEST_F(X11RunningApp, AProcessIsToldApartByItsStartTime)
{
    EXPECT_GT(pendril::ProcessFacts::startTime(QCoreApplication::applicationPid()), 0U);
    const Client& client = launch({QStringLiteral("1")});
    EXPECT_GE(pendril::ProcessFacts::startTime(client.pid),
              pendril::ProcessFacts::startTime(QCoreApplication::applicationPid()));
    EXPECT_EQ(pendril::ProcessFacts::startTime(-1), 0U);
}

TEST_F(DpmsScreenWatcher, TheFirstReadingIsTheStartingPointThenChangesAreReported)
{
    QList<std::optional<bool>> readings{std::nullopt, true, true, false, std::nullopt, false, true};
    qsizetype read = 0;
    pendril::DpmsScreenWatcher watcher(
        [&]() -> std::optional<bool> {
            return read < readings.size() ? readings[read++] : std::optional<bool>(true);
        },
        1);
    QStringList events;
    QObject::connect(&watcher, &pendril::DpmsScreenWatcher::screensDidSleep,
                     [&] { events << QStringLiteral("sleep"); });
    QObject::connect(&watcher, &pendril::DpmsScreenWatcher::screensDidWake,
                     [&] { events << QStringLiteral("wake"); });
    watcher.start();
    ASSERT_TRUE(test::waitUntil([&] { return read == readings.size(); }));
    EXPECT_EQ(events, (QStringList{QStringLiteral("wake"), QStringLiteral("sleep")}));
    EXPECT_TRUE(watcher.screensAsleep());
}

TEST_F(DpmsScreenWatcher, ReadsOnlyWhileWatchingAndCatchesUpWhenWatchingAgain)
{
    bool asleep = false;
    int reads = 0;
    pendril::DpmsScreenWatcher watcher(
        [&]() -> std::optional<bool> {
            ++reads;
            return asleep;
        },
        1);
    QStringList events;
    QObject::connect(&watcher, &pendril::DpmsScreenWatcher::screensDidSleep,
                     [&] { events << QStringLiteral("sleep"); });
    QObject::connect(&watcher, &pendril::DpmsScreenWatcher::screensDidWake,
                     [&] { events << QStringLiteral("wake"); });
    test::runEventLoop(20);
    EXPECT_EQ(reads, 0);
    EXPECT_FALSE(watcher.isWatching());

    watcher.start();
    EXPECT_EQ(reads, 1) << "a reading at once";
    ASSERT_TRUE(test::waitUntil([&] { return reads > 3; }));
    watcher.stop();
    const int stoppedAt = reads;
    test::runEventLoop(20);
    EXPECT_EQ(reads, stoppedAt);

    // The screens slept while nobody watched: the next watch says so at once.
    asleep = true;
    watcher.start();
    EXPECT_EQ(events, QStringList{QStringLiteral("sleep")});
    watcher.stop();
}

TEST_F(DpmsScreenWatcher, AServerWithoutPowerManagementTellsNothingAndKeepsWorking)
{
    const std::shared_ptr<XcbConnection> connection = XcbConnection::open();
    ASSERT_TRUE(connection);
    const pendril::DpmsScreenWatcher::Probe probe =
        pendril::DpmsScreenWatcher::x11Probe(connection);
    if (connection->hasExtension("DPMS")) {
        EXPECT_EQ(probe(), false);
    } else {
        EXPECT_EQ(probe(), std::nullopt);
    }
    EXPECT_FALSE(connection->hasError());
    EXPECT_NE(connection->root(), 0U);
}

} // namespace
