// On a private session bus, with KWin's scripting interface played by the test: it records what
// the source asks of KWin and calls back as the loaded script would.

#include "platform/linux/kwin/KWinFrontAppSource.h"

#include "platform/linux/UnavailableFrontAppSource.h"
#include "platform/linux/x11/X11FrontAppSource.h"
#include "support/EventLoop.h"
#include "support/FakeAppCatalog.h"
#include "support/FakeRunningApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>
#include <QProcess>

#include <memory>
#include <vector>

using pendril::RunningAppPtr;
namespace test = pendril::test;

namespace {

// org.kde.kwin.Scripting as far as the source uses it.
class FakeKWinScripting : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kwin.Scripting")

public:
    // "unload NAME", "load NAME", "start", in the order they came.
    QStringList calls;
    // Each loaded script's text by its name, read when it was loaded.
    QMap<QString, QByteArray> scripts;
    // Loads refused as KWin refuses a name it has not let go of yet.
    int namesStillHeld = 0;

public slots:
    // Records each load and refuses it while namesStillHeld counts down; otherwise it stores the
    // text read from the path and returns the number of scripts held, or -1 if the file cannot be
    // opened.
    int loadScript(const QString& path, const QString& name)
    {
        calls << QStringLiteral("load ") + name;
        // The -1 is how the source learns the name is still held, and the source then unloads and
        // loads again.
        if (namesStillHeld > 0) {
            --namesStillHeld;
            return -1;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return -1;
        }
        scripts.insert(name, file.readAll());
        return static_cast<int>(scripts.size());
    }
    // Always succeeds; only the call is recorded.
    bool unloadScript(const QString& name)
    {
        calls << QStringLiteral("unload ") + name;
        return true;
    }
    void start() { calls << QStringLiteral("start"); }
};

class KWinFrontAppSource : public testing::Test {
protected:
    // A second connection registers the fake at /Scripting under org.kde.KWin, so the source finds
    // a KWin on the bus. The catalog knows two apps: one found by its desktop id and one by a
    // window class.
    void SetUp() override
    {
        ASSERT_TRUE(m_kwin.isConnected());
        ASSERT_TRUE(m_kwin.registerObject(QStringLiteral("/Scripting"), &m_scripting,
                                          QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(m_kwin.registerService(QStringLiteral("org.kde.KWin")));
        catalog.apps.insert(QStringLiteral("org.example.Editor"),
                            {QStringLiteral("Editor"), QString()});
        catalog.apps.insert(QStringLiteral("chat"),
                            {QStringLiteral("Chat"), QStringLiteral("ChatWindow")});
    }

    // Kills the sleep processes so none of them outlives the test.
    void TearDown() override
    {
        for (const std::unique_ptr<QProcess>& process : m_processes) {
            process->kill();
            process->waitForFinished(20000);
        }
    }

    // Each new source first unloads any script left under its name, then loads its own and starts
    // it; the calls are cleared so tests see only what follows.
    std::unique_ptr<pendril::KWinFrontAppSource> start()
    {
        auto source = std::make_unique<pendril::KWinFrontAppSource>(
            QDBusConnection::sessionBus(), catalog, QCoreApplication::applicationPid());
        EXPECT_TRUE(source->available());
        EXPECT_TRUE(
            callsBecome({QStringLiteral("unload pendril-front-app"),
                         QStringLiteral("load pendril-front-app"), QStringLiteral("start")}))
            << m_scripting.calls.join(u',').toStdString();
        m_scripting.calls.clear();
        return source;
    }

    // A process of its own for each app, so that each has a pid and a start time.
    qint64 launch()
    {
        // sleep 600 keeps the process alive well past the end of the test.
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral("sleep"), {QStringLiteral("600")});
        EXPECT_TRUE(process->waitForStarted(20000));
        const qint64 pid = process->processId();
        m_processes.push_back(std::move(process));
        return pid;
    }

    // Calls the source back from `from` as the script does; returns the error's name, if any.
    static QString tell(const QDBusConnection& from, const QString& method,
                        const QStringList& arguments)
    {
        // Addressed to the source's object on the main connection's unique name but sent from the
        // given connection, so the source can check who sent it.
        QDBusMessage call =
            QDBusMessage::createMethodCall(QDBusConnection::sessionBus().baseService(),
                                           QStringLiteral("/org/pendril/KWinFrontApp"),
                                           QStringLiteral("org.pendril.KWinFrontApp"), method);
        for (const QString& argument : arguments) {
            call << argument;
        }
        QDBusPendingCall pending = from.asyncCall(call);
        // Waiting through the event loop lets the source, which is served on this same thread,
        // handle the call.
        test::waitUntil([&] { return pending.isFinished(); }, 20000);
        // Empty when the call succeeded; otherwise the D-Bus error name, such as AccessDenied.
        return pending.isError() ? pending.error().name() : QString();
    }
    QString tell(const QString& method, const QStringList& arguments) const
    {
        return tell(m_kwin, method, arguments);
    }

    // Waits until at least as many calls as expected have arrived, then compares the whole list,
    // so an extra call also fails.
    bool callsBecome(const QStringList& expected)
    {
        return test::waitUntil([&] { return m_scripting.calls.size() >= expected.size(); },
                               20000) &&
               m_scripting.calls == expected;
    }

    // Pid, app id or "-", and display name or "-": every expected line below is written in this
    // form.
    static QString describe(const RunningAppPtr& app)
    {
        return QStringLiteral("%1 %2 %3")
            .arg(app->processID())
            .arg(app->appID().value_or(QStringLiteral("-")),
                 app->displayName().value_or(QStringLiteral("-")));
    }

    test::FakeAppCatalog catalog;
    // Calls from this connection carry a different unique name from the source's own, as calls
    // from KWin would.
    QDBusConnection m_kwin =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("kwin"));
    FakeKWinScripting m_scripting;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

TEST_F(KWinFrontAppSource, TheScriptIsLoadedAndEachSwitchOfAppIsReportedOnce)
{
    const qint64 editor = launch();
    const qint64 chat = launch();
    const qint64 stray = launch();
    const qint64 unpacked = launch();
    const qint64 nameless = launch();
    const QString own = QString::number(QCoreApplication::applicationPid());
    const auto source = start();
    // The script carries the source's bus name to call back, and it connects to both the older and
    // the newer activation signal.
    const QByteArray script = m_scripting.scripts.value(QStringLiteral("pendril-front-app"));
    EXPECT_TRUE(script.contains(QDBusConnection::sessionBus().baseService().toLatin1()));
    EXPECT_TRUE(script.contains("workspace.clientActivated.connect(activated)")) << "Plasma 5";
    EXPECT_TRUE(script.contains("workspace.windowActivated.connect(activated)")) << "Plasma 6";

    QStringList activations;
    QObject::connect(source.get(), &pendril::KWinFrontAppSource::appActivated,
                     [&](const RunningAppPtr& app) { activations << describe(app); });
    const QString activated = QStringLiteral("windowActivated");
    const QString editorID = QStringLiteral("{e1}");
    // The arguments are window id, desktop-file name, window class and pid.
    EXPECT_EQ(tell(activated, {editorID, QStringLiteral("org.example.Editor"), QStringLiteral("x"),
                               QString::number(editor)}),
              QString());
    // KWin activates no window for a moment between two.
    tell(activated, {QString(), QString(), QString(), QStringLiteral("0")});
    // This window has no desktop-file name, so the catalog matches it by its class.
    tell(activated,
         {QStringLiteral("{c1}"), QString(), QStringLiteral("ChatWindow"), QString::number(chat)});
    // A second window of the chat app, and our own popover: no new app.
    tell(activated,
         {QStringLiteral("{c2}"), QString(), QStringLiteral("chatwindow"), QString::number(chat)});
    tell(activated,
         {QStringLiteral("{p}"), QStringLiteral("pendril"), QStringLiteral("pendril"), own});
    // Returning to the editor after chat is reported again, even with the own window and the empty
    // moment in between.
    tell(activated, {editorID, QStringLiteral("org.example.Editor"), QStringLiteral("x"),
                     QString::number(editor)});
    // An app that names nothing installed is known by what lasts from one run to the next: its
    // class (a pid would make it another app at each run).
    tell(activated, {QStringLiteral("{s}"), QStringLiteral("../../etc/passwd"),
                     QStringLiteral("Stray"), QString::number(stray)});
    // A desktop-file name lasts too, and comes before the class; only a window that names
    // nothing is known by its pid.
    tell(activated, {QStringLiteral("{u}"), QStringLiteral("org.example.Unpacked"),
                     QStringLiteral("Unpacked"), QString::number(unpacked)});
    // With neither a name nor a class, the app is known only as pid.<pid> and has no display name.
    tell(activated, {QStringLiteral("{n}"), QString(), QString(), QString::number(nameless)});
    // X11 apps under XWayland that set no _NET_WM_PID come with pid 0: each is known by its
    // class, as a wlroots compositor tells them, never all together as one "pid.0".
    tell(activated,
         {QStringLiteral("{m}"), QString(), QStringLiteral("Xmessage"), QStringLiteral("0")});
    tell(activated,
         {QStringLiteral("{k}"), QString(), QStringLiteral("XClock"), QStringLiteral("0")});
    // A class that is no plain id gets no app id, yet it is still reported, with the class as its
    // display name.
    tell(activated,
         {QStringLiteral("{b}"), QString(), QStringLiteral("../bad class"), QStringLiteral("0")});

    const QString editorSeen = QStringLiteral("%1 org.example.Editor Editor").arg(editor);
    // Twelve activations produce nine reports: the empty moment, the second chat window and the
    // own window each add nothing.
    EXPECT_EQ(activations,
              (QStringList{editorSeen, QStringLiteral("%1 chat Chat").arg(chat), editorSeen,
                           QStringLiteral("%1 Stray Stray").arg(stray),
                           QStringLiteral("%1 org.example.Unpacked Unpacked").arg(unpacked),
                           QStringLiteral("%1 pid.%1 -").arg(nameless),
                           QStringLiteral("0 Xmessage Xmessage"), QStringLiteral("0 XClock XClock"),
                           QStringLiteral("0 - ../bad class")}));
    ASSERT_TRUE(source->frontmost());
    EXPECT_FALSE(source->frontmost()->appID()) << "a class that is no plain id is no id";
}

// No window active for longer than KWin's moment between two (the bare desktop, the last window
// minimised or closed), or the desktop's window: no app is in front, and the app's return is
// told again.
TEST_F(KWinFrontAppSource, NoWindowActiveLeavesNoAppInFront)
{
    const qint64 editor = launch();
    const auto source = start();
    const QByteArray script = m_scripting.scripts.value(QStringLiteral("pendril-front-app"));
    EXPECT_TRUE(script.contains("window.desktopWindow")) << "the desktop's window is no app's";
    QStringList events;
    QObject::connect(source.get(), &pendril::KWinFrontAppSource::appActivated,
                     [&](const RunningAppPtr& app) { events << describe(app); });
    QObject::connect(source.get(), &pendril::KWinFrontAppSource::frontCleared,
                     [&] { events << QStringLiteral("none"); });
    const QString activated = QStringLiteral("windowActivated");
    const QStringList editorWindow{QStringLiteral("{e1}"), QStringLiteral("org.example.Editor"),
                                   QStringLiteral("x"), QString::number(editor)};
    // An empty window with pid 0, as KWin sends when nothing is active.
    const QStringList noWindow{QString(), QString(), QString(), QStringLiteral("0")};
    const QString editorSeen = QStringLiteral("%1 org.example.Editor Editor").arg(editor);

    tell(activated, editorWindow);
    tell(activated, noWindow);
    // The test waits instead of checking at once, because no front app is reported only after the
    // empty moment has lasted.
    ASSERT_TRUE(test::waitUntil([&] { return events.size() == 2; }, 20000));
    EXPECT_EQ(source->frontmost(), nullptr);
    tell(activated, editorWindow);
    ASSERT_TRUE(test::waitUntil([&] { return events.size() == 3; }, 20000));
    EXPECT_EQ(events, (QStringList{editorSeen, QStringLiteral("none"), editorSeen}));
    ASSERT_TRUE(source->frontmost());
}

TEST_F(KWinFrontAppSource, CallsFromAnyoneButKWinAreRefused)
{
    const qint64 editor = launch();
    const auto source = start();
    QStringList activations;
    QObject::connect(source.get(), &pendril::KWinFrontAppSource::appActivated,
                     [&](const RunningAppPtr& app) { activations << describe(app); });
    // A second client on the same bus that does not own org.kde.KWin.
    QDBusConnection stranger =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stranger"));
    ASSERT_TRUE(stranger.isConnected());

    const QStringList window{QStringLiteral("{e1}"), QStringLiteral("org.example.Editor"),
                             QString(), QString::number(editor)};
    // Both methods the script calls are refused for this client with AccessDenied, and neither
    // changes what the source knows.
    EXPECT_EQ(tell(stranger, QStringLiteral("windowActivated"), window),
              QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
    EXPECT_EQ(tell(stranger, QStringLiteral("windowAdded"), window),
              QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"));
    EXPECT_TRUE(activations.isEmpty());
    EXPECT_TRUE(source->runningApps().isEmpty());

    // The same call sent from the KWin connection succeeds.
    EXPECT_EQ(tell(QStringLiteral("windowActivated"), window), QString());
    EXPECT_EQ(activations, QStringList{QStringLiteral("%1 org.example.Editor Editor").arg(editor)});
}

TEST_F(KWinFrontAppSource, RunningAppsFollowTheWindowsAndHidingRunsAScriptThatIsUnloadedAfter)
{
    const qint64 editor = launch();
    const qint64 chat = launch();
    const qint64 stray = launch();
    const QString own = QString::number(QCoreApplication::applicationPid());
    const auto source = start();
    const QString added = QStringLiteral("windowAdded");
    tell(added, {QStringLiteral("{e1}"), QStringLiteral("org.example.Editor"), QString(),
                 QString::number(editor)});
    tell(added,
         {QStringLiteral("{c1}"), QString(), QStringLiteral("ChatWindow"), QString::number(chat)});
    tell(added,
         {QStringLiteral("{c2}"), QString(), QStringLiteral("ChatWindow"), QString::number(chat)});
    tell(added, {QStringLiteral("{p}"), QStringLiteral("pendril"), QString(), own});
    tell(added,
         {QStringLiteral("{s}"), QString(), QStringLiteral("Stray"), QString::number(stray)});
    tell(added, {QStringLiteral("{e2}"), QStringLiteral("org.example.Editor"), QString(),
                 QString::number(editor)});
    // Removing one of the editor's two windows leaves the editor running.
    tell(QStringLiteral("windowRemoved"), {QStringLiteral("{e1}")});
    QStringList running;
    for (const RunningAppPtr& app : source->runningApps()) {
        running << describe(app);
    }
    // Only chat and the editor are listed: chat's two windows count once, and the own window and
    // the Stray window are absent.
    EXPECT_EQ(running, (QStringList{QStringLiteral("%1 chat Chat").arg(chat),
                                    QStringLiteral("%1 org.example.Editor Editor").arg(editor)}));

    const RunningAppPtr app = source->runningApps().constFirst();
    // The hide goes through a one-off script named with a counter, and that name is unloaded
    // first.
    ASSERT_EQ(test::hideAnswer(*app), true);
    ASSERT_TRUE(callsBecome({QStringLiteral("unload pendril-once-1"),
                             QStringLiteral("load pendril-once-1"), QStringLiteral("start")}))
        << m_scripting.calls.join(u',').toStdString();
    const QByteArray hide = m_scripting.scripts.value(QStringLiteral("pendril-once-1"));
    // The script names the app by its pid, minimises the windows, and reports its end under its
    // own name.
    EXPECT_TRUE(hide.contains("var pid = " + QByteArray::number(chat) + ';'));
    EXPECT_TRUE(hide.contains("minimized = true"));
    EXPECT_TRUE(hide.contains("tell(\"scriptFinished\", [\"pendril-once-1\"])"));
    // Only a script of its own that reports its end is unloaded.
    tell(QStringLiteral("scriptFinished"), {QStringLiteral("pendril-front-app")});
    tell(QStringLiteral("scriptFinished"), {QStringLiteral("pendril-once-1")});
    EXPECT_TRUE(
        callsBecome({QStringLiteral("unload pendril-once-1"), QStringLiteral("load pendril-once-1"),
                     QStringLiteral("start"), QStringLiteral("unload pendril-once-1")}))
        << m_scripting.calls.join(u',').toStdString();

    // A KWin that starts anew gets the script again and tells its windows anew.
    m_scripting.calls.clear();
    // Dropping and retaking the service name looks to the source like KWin starting anew: it loads
    // its script again and holds no running apps until KWin tells it of windows again.
    ASSERT_TRUE(m_kwin.unregisterService(QStringLiteral("org.kde.KWin")));
    ASSERT_TRUE(m_kwin.registerService(QStringLiteral("org.kde.KWin")));
    EXPECT_TRUE(callsBecome({QStringLiteral("unload pendril-front-app"),
                             QStringLiteral("load pendril-front-app"), QStringLiteral("start")}))
        << m_scripting.calls.join(u',').toStdString();
    EXPECT_TRUE(source->runningApps().isEmpty());
}

// An X client that names no process of its windows (ImageMagick's display) is still hidden on
// KWin: by its window class, written into the script as an escaped literal whatever it holds.
TEST_F(KWinFrontAppSource, AnAppWhoseWindowsNameNoProcessIsHiddenByItsClass)
{
    const auto source = start();
    const QString activated = QStringLiteral("windowActivated");
    const QString windowClass = QStringLiteral("Display\"); evil(\"\\");
    tell(activated, {QStringLiteral("{d}"), QString(), windowClass, QStringLiteral("0")});
    ASSERT_TRUE(test::waitUntil([&] { return source->frontmost() != nullptr; }, 20000));
    ASSERT_EQ(test::hideAnswer(*source->frontmost()), true);
    ASSERT_TRUE(callsBecome({QStringLiteral("unload pendril-once-1"),
                             QStringLiteral("load pendril-once-1"), QStringLiteral("start")}))
        << m_scripting.calls.join(u',').toStdString();
    const QByteArray hide = m_scripting.scripts.value(QStringLiteral("pendril-once-1"));
    // With pid 0 the script gets the class to match the windows by.
    EXPECT_TRUE(hide.contains("var pid = 0;"));
    EXPECT_TRUE(
        hide.contains(R"(var windowClass = "Display\u0022\u0029\u003b evil\u0028\u0022\u005c";)"))
        << hide.toStdString();
    EXPECT_TRUE(hide.contains("minimized = true"));

    // With neither a process nor a class there is nothing to name the windows by.
    tell(activated, {QStringLiteral("{u}"), QStringLiteral("org.example.Editor"), QString(),
                     QStringLiteral("0")});
    ASSERT_TRUE(test::waitUntil(
        [&] {
            return source->frontmost() && source->frontmost()->processID() == 0 &&
                   source->frontmost()->appID() == QStringLiteral("org.example.Editor");
        },
        20000));
    QString why;
    // hide answers through its callback, here at once with false and a reason.
    source->frontmost()->hide([&](bool hidden, const QString& reason) {
        EXPECT_FALSE(hidden);
        why = reason;
    });
    EXPECT_EQ(why,
              QStringLiteral("KWin knows neither a process nor a window class of its windows"));
}

TEST_F(KWinFrontAppSource, AScriptLeftByARunBeforeIsReplacedOnceKWinLetsGoOfItsName)
{
    // The fake refuses the first two loads, as KWin does while a name from an earlier run is still
    // held.
    m_scripting.namesStillHeld = 2;
    const auto source = std::make_unique<pendril::KWinFrontAppSource>(
        QDBusConnection::sessionBus(), catalog, QCoreApplication::applicationPid());
    const QString unload = QStringLiteral("unload pendril-front-app");
    const QString load = QStringLiteral("load pendril-front-app");
    // Each refused load is followed by another unload and load; start comes only after the third
    // load succeeds.
    EXPECT_TRUE(callsBecome({unload, load, unload, load, unload, load, QStringLiteral("start")}))
        << m_scripting.calls.join(u',').toStdString();
    EXPECT_TRUE(m_scripting.scripts.contains(QStringLiteral("pendril-front-app")));
}

TEST_F(KWinFrontAppSource, TheDesktopsSourceIsChosenByWhatItOffers)
{
    // The factory reads these variables, so their values are saved and restored at the end.
    const QByteArray display = qgetenv("WAYLAND_DISPLAY");
    const QByteArray session = qgetenv("XDG_SESSION_TYPE");
    // No compositor answers at this Wayland display, while the fake KWin is on the bus, so the
    // KWin source is chosen.
    qputenv("WAYLAND_DISPLAY", "no-such-wayland-display");
    qputenv("XDG_SESSION_TYPE", "wayland");
    const auto kwin = pendril::makeSystemFrontAppSource(catalog);
    EXPECT_NE(dynamic_cast<pendril::KWinFrontAppSource*>(kwin.get()), nullptr);
    EXPECT_TRUE(kwin->available());

    // GNOME on Wayland: neither a wlroots compositor nor KWin.
    ASSERT_TRUE(m_kwin.unregisterService(QStringLiteral("org.kde.KWin")));
    // Without the KWin service the factory falls back to the unavailable source.
    const auto gnome = pendril::makeSystemFrontAppSource(catalog);
    EXPECT_NE(dynamic_cast<pendril::UnavailableFrontAppSource*>(gnome.get()), nullptr);
    EXPECT_FALSE(gnome->available());

    // With no Wayland display and an x11 session, the X11 source is chosen.
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("XDG_SESSION_TYPE", "x11");
    const auto x11 = pendril::makeSystemFrontAppSource(catalog);
    EXPECT_NE(dynamic_cast<pendril::X11FrontAppSource*>(x11.get()), nullptr);

    qputenv("WAYLAND_DISPLAY", display);
    qputenv("XDG_SESSION_TYPE", session);
}

} // namespace

#include "KWinFrontAppSourceTest.moc"
