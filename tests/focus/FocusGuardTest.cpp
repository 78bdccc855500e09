/*
 * Table-driven tests of FocusGuard on fakes. Each Scenario lists timed Steps; run replays them on
 * a fresh World, advancing the fake scheduler to each step's time before its action, and then
 * compares the list that finish returned and the drift log with the expected ones. World wires the
 * guard to a fake front app source, fake system events, in-memory settings and a browser watcher
 * whose queries fail, so tests feed hosts by hand through World::host. The drift hooks log
 * timestamped lines and check that each drift is ended before the next one starts. The remaining
 * tests drive a World directly to check snooze, published signals, browser watching, what is
 * followed while recording, and the log line for a desktop that cannot tell the front app.
 */
#include "focus/FocusGuard.h"

#include "core/base/Log.h"
#include "settings/AppSettings.h"
#include "support/FakeBrowserQuery.h"
#include "support/FakeFrontAppSource.h"
#include "support/FakeRunningApp.h"
#include "support/FakeScheduler.h"
#include "support/FakeSystemEvents.h"
#include "support/MemoryDefaults.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>

using namespace pendril;
using namespace pendril::test;

namespace {

using Usage = QList<AppUsage>;

// The expectations below show how missing parts are credited: tool, which has no id, as pid.105;
// nameless as pid.106 named Unknown app; and game, which has no name, under its id as the name.
const auto editor = makeApp(101, QStringLiteral("org.example.Editor"), QStringLiteral("Editor"));
const auto chat = makeApp(102, QStringLiteral("org.example.Chat"), QStringLiteral("Chat"));
const auto browser = makeApp(103, QStringLiteral("org.example.Browser"), QStringLiteral("Browser"));
const auto game = makeApp(104, QStringLiteral("org.example.Game"));
const auto tool = makeApp(105, std::nullopt, QStringLiteral("Tool"));
const auto nameless = makeApp(106, std::nullopt);
// The same pid as the chat app, started later: another app.
const auto reusedPid =
    makeApp(102, QStringLiteral("org.example.Chat"), QStringLiteral("Chat"), 2000);

// One guard on a fake clock, scheduler, front app and system events. Drifts are logged as
// "<seconds> drift <name>" and "<seconds> ended <name>", checked to alternate as they come.
struct World {
    // Chat, game and browser are listed as distracting; the editor is not, so it never drifts.
    World()
    {
        settings.setDistractingApps(
            {"org.example.Chat", "org.example.Game", "org.example.Browser"});
        // This 15-second grace is where the drift times come from: chat activated at 5 drifts at
        // 20.
        settings.setDriftGraceSeconds(15);
        BrowserWatcher::Setup browsers;
        // Queries fail at once and are ignored; the tests report hosts as the watcher would.
        browsers.query = std::make_shared<test::FakeBrowserQuery>();
        // Only this id is given an engine, so it is the only app the watcher can watch.
        browsers.supported = {{"org.example.Browser", BrowserQuery::Engine::gecko}};
        browsers.pollInterval = 3600;
        guard = std::make_unique<FocusGuard>(settings, front, events, scheduler, scheduler.clock(),
                                             std::make_unique<BrowserWatcher>(browsers));
        // Logs the drift and keeps it, failing if the previous drift has not ended yet.
        guard->onDrift = [this](const FocusGuard::Drift& drift) {
            EXPECT_FALSE(reported) << "a drift reported before the last one ended";
            reported = drift;
            drifts << time() + " drift " + drift.name();
        };
        // Fails unless the drift that ends equals the one kept, and then clears it so that the
        // next drift is allowed.
        guard->onDriftEnded = [this](const FocusGuard::Drift& drift) {
            EXPECT_TRUE(reported && *reported == drift) << "an end without its drift";
            reported.reset();
            drifts << time() + " ended " + drift.name();
        };
    }

    // Milliseconds since start divided by 1000.0: 20000 ms prints as "20" and 335500 ms as
    // "335.5", the forms the expected drift logs use.
    QString time() const { return QString::number(start.msecsTo(scheduler.now()) / 1000.0); }
    // Stands in for a query answer; it fails the test when the guard is not watching a browser, so
    // a scenario cannot report a host the real watcher would never ask for.
    void host(const std::optional<QString>& host)
    {
        ASSERT_TRUE(guard->browserWatcher().watchedBrowser().has_value())
            << "a host reported while no browser is watched";
        guard->browserWatcher().onHostChange(host);
    }

    FakeScheduler scheduler;
    // This member is declared after scheduler, so it is initialised from the scheduler's clock
    // before any step advances it.
    const QDateTime start = scheduler.now();
    FakeFrontAppSource front;
    FakeSystemEvents events;
    MemoryDefaults defaults;
    // This member needs defaults, which is declared above it.
    AppSettings settings{defaults};
    // Built in the constructor body, once settings, front, events and scheduler exist, because the
    // guard is given all of them.
    std::unique_ptr<FocusGuard> guard;
    QStringList drifts;
    // Holds the drift that was reported and not yet ended; run fails if one is left at the end.
    std::optional<FocusGuard::Drift> reported;
    // Set only by the finish action, so it stays empty both when finish is never stepped and when
    // finish returns nothing.
    std::optional<Usage> finished;
};

using Action = std::function<void(World&)>;
// The at field is seconds from the start, not from the previous step; steps must come in
// non-decreasing order, and steps at the same time advance the clock by zero.
struct Step {
    double at;
    Action action;
};

// Also serves as the resume after a pause.
Action start()
{
    return [](World& w) { w.guard->focusStarted(); };
}
Action pause()
{
    return [](World& w) { w.guard->focusPaused(); };
}
Action finish()
{
    return [](World& w) { w.finished = w.guard->finish(); };
}
// Goes through the fake's activate, as opposed to inFront below, which only sets what the fake
// reports.
Action activate(const RunningAppPtr& app)
{
    return [app](World& w) { w.front.activate(app); };
}
// No app's window in front: the bare desktop.
Action bare()
{
    return [](World& w) { w.front.clear(); };
}
Action asleep(bool on)
{
    return [on](World& w) { w.events.setAsleep(on); };
}
Action screensAsleep(bool on)
{
    return [on](World& w) { w.events.setScreensAsleep(on); };
}
Action locked(bool on)
{
    return [on](World& w) { w.events.setLocked(on); };
}
// Goes through World::host, so the step fails if no browser is watched at that moment.
Action host(const QString& name)
{
    return [name](World& w) { w.host(name); };
}
Action noHost()
{
    return [](World& w) { w.host(std::nullopt); };
}
// Takes minutes: snooze(5) at 20 leaves the next drift to 335.5 in the scenarios below.
Action snooze(double minutes)
{
    return [minutes](World& w) { w.guard->snooze(minutes); };
}
// Unlike grace, this also calls settingsChanged, so the guard reacts at once.
Action mode(FocusGuardMode mode)
{
    return [mode](World& w) {
        w.settings.setFocusGuardMode(mode);
        w.guard->settingsChanged();
    };
}
Action sites(const QStringList& rules)
{
    return [rules](World& w) {
        w.settings.setDistractingSites(rules);
        w.guard->settingsChanged();
    };
}
// Does not call settingsChanged; a running grace timer keeps the value it started with.
Action grace(qint64 seconds)
{
    return [seconds](World& w) { w.settings.setDriftGraceSeconds(seconds); };
}
// Sets the fake's front app directly without calling activate, like a desktop whose answer changed
// without telling anyone; nullptr means it knows none.
Action inFront(const RunningAppPtr& app)
{
    return [app](World& w) { w.front.front = app; };
}

AppUsage entry(const QString& id, const QString& name, double seconds)
{
    return AppUsage{id, name, seconds};
}
const AppUsage editorFor(double s)
{
    return entry("org.example.Editor", "Editor", s);
}
const AppUsage chatFor(double s)
{
    return entry("org.example.Chat", "Chat", s);
}
// The entry credited for sleep, display sleep and lock.
const AppUsage awayFor(double s)
{
    return entry("away", "Away", s);
}

// The usage field is nullopt where finish is expected to give no list. Every expected list in the
// tables is written longest first.
struct Scenario {
    const char* name;
    FocusGuardMode mode;
    QList<Step> steps;
    std::optional<Usage> usage;
    QStringList drifts;
};

void run(const Scenario& scenario)
{
    SCOPED_TRACE(scenario.name);
    World world;
    // Set before the first step and without settingsChanged.
    world.settings.setFocusGuardMode(scenario.mode);
    double now = 0;
    for (const Step& step : scenario.steps) {
        // Moves the fake clock by the gap since the previous step, so pending timers fire in
        // between.
        world.scheduler.advance(step.at - now);
        now = step.at;
        step.action(world);
    }
    // A long tail after the last step, so any report that still fired after finish would show up
    // in the log.
    world.scheduler.advance(1000);
    EXPECT_EQ(world.finished, scenario.usage);
    EXPECT_EQ(world.drifts, scenario.drifts);
    EXPECT_FALSE(world.reported.has_value()) << "a drift never ended";
}

// In the first scenario the editor holds 0–10 and chat 10–30. The pause covers 30–60 and credits
// nobody, even though the editor is activated at 45. The editor then holds 60–100, giving editor
// 10 + 40 = 50 and chat 20.
TEST(FocusGuard, RecordsWhereTheTimeWent)
{
    // System sleep: the editor holds 0–20 and 80–100, and away covers 20–80 plus 100–130 up to the
    // finish, so away is 60 + 30 = 90 and the editor 40. Display sleep with a lock: away runs from
    // 10 until both are over at 50. Sub-second segments of 0.5 and 0.4 give no list.
    const Scenario scenarios[] = {
        {"pause credits nobody; one list for both stretches",
         FocusGuardMode::track,
         {{0, activate(editor)},
          {0, start()},
          {10, activate(chat)},
          {30, pause()},
          {45, activate(editor)},
          {60, start()},
          {100, finish()}},
         Usage{editorFor(50), chatFor(20)},
         {}},
        {"a front app known before the phase starts",
         FocusGuardMode::track,
         {{0, inFront(editor)}, {0, start()}, {30, finish()}},
         Usage{editorFor(30)},
         {}},
        {"resumed while the desktop no longer knows what is in front: nobody's until it tells",
         FocusGuardMode::track,
         {{0, activate(editor)},
          {0, start()},
          {10, pause()},
          {10, inFront(nullptr)},
          {20, start()},
          {25, activate(chat)},
          {40, finish()}},
         Usage{chatFor(15), editorFor(10)},
         {}},
        {"system sleep is away, up to the wake or the finish",
         FocusGuardMode::track,
         {{0, activate(editor)},
          {0, start()},
          {20, asleep(true)},
          {80, asleep(false)},
          {100, asleep(true)},
          {130, finish()}},
         Usage{awayFor(90), editorFor(40)},
         {}},
        {"away until display sleep and the lock are both over",
         FocusGuardMode::track,
         {{0, activate(editor)},
          {0, start()},
          {10, screensAsleep(true)},
          {20, locked(true)},
          {30, screensAsleep(false)},
          {50, locked(false)},
          {60, finish()}},
         Usage{awayFor(40), editorFor(20)},
         {}},
        {"activations while away change only the app credited afterwards",
         FocusGuardMode::track,
         {{0, activate(editor)},
          {0, start()},
          {10, locked(true)},
          {20, activate(chat)},
          {30, locked(false)},
          {40, finish()}},
         Usage{awayFor(20), chatFor(10), editorFor(10)},
         {}},
        {"paused while away: the resume goes on as away",
         FocusGuardMode::track,
         {{0, activate(editor)},
          {0, start()},
          {10, pause()},
          {20, locked(true)},
          {30, start()},
          {40, locked(false)},
          {45, finish()}},
         Usage{editorFor(15), awayFor(10)},
         {}},
        {"apps without an id or a name",
         FocusGuardMode::track,
         {{0, activate(tool)},
          {0, start()},
          {10, activate(nameless)},
          {14, activate(game)},
          {17, finish()}},
         Usage{entry("pid.105", "Tool", 10), entry("pid.106", "Unknown app", 4),
               entry("org.example.Game", "org.example.Game", 3)},
         {}},
        {"this process coming to front changes nothing",
         FocusGuardMode::track,
         {{0, activate(editor)},
          {0, start()},
          {10, activate(makeApp(QCoreApplication::applicationPid(),
                                QStringLiteral("org.example.Pendril")))},
          {20, finish()}},
         Usage{editorFor(20)},
         {}},
        {"mode off records nothing",
         FocusGuardMode::off,
         {{0, activate(editor)}, {0, start()}, {30, finish()}},
         std::nullopt,
         {}},
        {"segments under a second give no list",
         FocusGuardMode::track,
         {{0, activate(editor)}, {0, start()}, {0.5, activate(chat)}, {0.9, finish()}},
         std::nullopt,
         {}},
        {"back from away with nothing in front: nobody is credited until an app is seen",
         FocusGuardMode::track,
         {{0, start()},
          {10, locked(true)},
          {40, locked(false)},
          {70, activate(editor)},
          {100, finish()}},
         Usage{awayFor(30), editorFor(30)},
         {}},
        {"a desktop that cannot tell the front app: only away is recorded",
         FocusGuardMode::nudge,
         {{0, start()}, {10, asleep(true)}, {50, asleep(false)}, {60, finish()}},
         Usage{awayFor(40)},
         {}},
    };
    // Each scenario gets a fresh World, so no state is carried between them.
    for (const Scenario& scenario : scenarios) {
        run(scenario);
    }
}

// The drift comes at the grace's end after the distracting app arrives. For example, chat leaves
// at 10, is back at 12 and drifts at 27; chat is credited 10 + 28 = 38 and the editor 2.
TEST(FocusGuard, ReportsDriftsAfterTheGracePeriod)
{
    // In the reused pid case the same pid and id, started later, end the drift at 20 and drift
    // anew at 35, yet the credit is one chat entry of 40. With sleep, display sleep and lock, chat
    // holds 0–20, 30–50, 55–60 and 65–90, giving 70, while away gets 10 + 5 + 5 = 20. In mode
    // changes, track ends the drift, hide restarts the grace at 30 (drift at 45), off ends it, and
    // finish then gives nothing.
    const Scenario scenarios[] = {
        {"one drift after the grace, ended by a switch",
         FocusGuardMode::nudge,
         {{0, activate(editor)},
          {0, start()},
          {5, activate(chat)},
          {25, activate(editor)},
          {30, finish()}},
         Usage{chatFor(20), editorFor(10)},
         {"20 drift Chat", "25 ended Chat"}},
        {"leaving before the grace is up restarts it from zero",
         FocusGuardMode::nudge,
         {{0, activate(chat)},
          {0, start()},
          {10, activate(editor)},
          {12, activate(chat)},
          {40, finish()}},
         Usage{chatFor(38), editorFor(2)},
         {"27 drift Chat", "40 ended Chat"}},
        {"from one distraction to another: the first ends, the second gets a full grace",
         FocusGuardMode::nudge,
         {{0, activate(chat)}, {0, start()}, {20, activate(game)}, {50, finish()}},
         Usage{entry("org.example.Game", "org.example.Game", 30), chatFor(20)},
         {"15 drift Chat", "20 ended Chat", "35 drift org.example.Game",
          "50 ended org.example.Game"}},
        {"a reused pid is another app",
         FocusGuardMode::nudge,
         {{0, activate(chat)}, {0, start()}, {20, activate(reusedPid)}, {40, finish()}},
         Usage{chatFor(40)},
         {"15 drift Chat", "20 ended Chat", "35 drift Chat", "40 ended Chat"}},
        {"track mode never reports",
         FocusGuardMode::track,
         {{0, activate(chat)}, {0, start()}, {100, finish()}},
         Usage{chatFor(100)},
         {}},
        {"pause ends the drift; the resume starts a new grace",
         FocusGuardMode::hide,
         {{0, activate(chat)}, {0, start()}, {20, pause()}, {30, start()}, {50, finish()}},
         Usage{chatFor(40)},
         {"15 drift Chat", "20 ended Chat", "45 drift Chat", "50 ended Chat"}},
        {"sleep, display sleep or lock end the drift; the return starts a new grace",
         FocusGuardMode::nudge,
         {{0, activate(chat)},
          {0, start()},
          {20, asleep(true)},
          {30, asleep(false)},
          {50, screensAsleep(true)},
          {55, screensAsleep(false)},
          {60, locked(true)},
          {65, locked(false)},
          {90, finish()}},
         Usage{chatFor(70), awayFor(20)},
         {"15 drift Chat", "20 ended Chat", "45 drift Chat", "50 ended Chat", "80 drift Chat",
          "90 ended Chat"}},
        {"a grace of zero reports on the next turn",
         FocusGuardMode::nudge,
         {{0, grace(0)},
          {0, activate(chat)},
          {0,
           [](World& w) {
               // With a grace of zero the report still waits for the scheduler's next turn.
               w.guard->focusStarted();
               // The log must be empty right after focusStarted; the drift is logged at 0 only
               // once the clock is advanced.
               EXPECT_EQ(w.drifts, QStringList{}) << "reported inside the evaluation";
           }},
          {10, finish()}},
         Usage{chatFor(10)},
         {"0 drift Chat", "10 ended Chat"}},
        {"the grace is read when the timer starts",
         FocusGuardMode::nudge,
         {{0, activate(chat)}, {0, start()}, {5, grace(100)}, {20, finish()}},
         Usage{chatFor(20)},
         {"15 drift Chat", "20 ended Chat"}},
        {"mode changes mid-phase",
         FocusGuardMode::nudge,
         {{0, activate(chat)},
          {0, start()},
          {20, mode(FocusGuardMode::track)},
          {30, mode(FocusGuardMode::hide)},
          {50, mode(FocusGuardMode::off)},
          {60, start()},
          {70, finish()}},
         std::nullopt,
         {"15 drift Chat", "20 ended Chat", "45 drift Chat", "50 ended Chat"}},
        {"switching the mode on mid-phase waits for the next start",
         FocusGuardMode::off,
         {{0, activate(chat)},
          {0, start()},
          {10, mode(FocusGuardMode::nudge)},
          {40, start()},
          {60, finish()}},
         Usage{chatFor(20)},
         {"55 drift Chat", "60 ended Chat"}},
    };
    // Each scenario runs under its own name, which SCOPED_TRACE adds to any failure.
    for (const Scenario& scenario : scenarios) {
        run(scenario);
    }
}

// The bare desktop credits nobody: editor 0–10, nothing for 10–70, chat 70–80. With hide and a
// grace of 0, each return of chat drifts at once and the following bare desktop ends it, so chat
// is credited only 1 + 1 + 1 = 3.
TEST(FocusGuard, NothingInFrontCreditsNobodyAndEndsADrift)
{
    // Carries this process's pid, the case the guard leaves out of the credits.
    const auto self =
        makeApp(QCoreApplication::applicationPid(), QStringLiteral("org.example.Pendril"));
    const Scenario scenarios[] = {
        {"the bare desktop is nobody's time",
         FocusGuardMode::track,
         {{0, activate(editor)}, {0, start()}, {10, bare()}, {70, activate(chat)}, {80, finish()}},
         Usage{chatFor(10), editorFor(10)},
         {}},
        {"a phase started on the bare desktop credits nobody until an app comes",
         FocusGuardMode::track,
         {{0, activate(editor)}, {0, bare()}, {0, start()}, {60, activate(chat)}, {70, finish()}},
         Usage{chatFor(10)},
         {}},
        {"our own window over the bare desktop changes nothing",
         FocusGuardMode::track,
         {{0, activate(editor)},
          {0, start()},
          {10, bare()},
          {20, activate(self)},
          {40, activate(editor)},
          {50, finish()}},
         Usage{editorFor(20)},
         {}},
        {"the drift ends, and the same app's return is a new stay with its own grace",
         FocusGuardMode::nudge,
         {{0, activate(chat)},
          {0, start()},
          {20, bare()},
          {30, activate(chat)},
          {40, bare()},
          {50, activate(chat)},
          {70, finish()}},
         Usage{chatFor(50)},
         {"15 drift Chat", "20 ended Chat", "65 drift Chat", "70 ended Chat"}},
        {"hide mode, grace 0: each return of the app after a hide ends in a new hide",
         FocusGuardMode::hide,
         {{0, grace(0)},
          {0, activate(chat)},
          {0, start()},
          {1, bare()},
          {10, activate(chat)},
          {11, bare()},
          {20, activate(chat)},
          {21, bare()},
          {30, finish()}},
         Usage{chatFor(3)},
         {"0 drift Chat", "1 ended Chat", "10 drift Chat", "11 ended Chat", "20 drift Chat",
          "21 ended Chat"}},
        {"a site in front is dropped with its browser",
         FocusGuardMode::nudge,
         {{0, sites({"news.example"})},
          {0, activate(browser)},
          {0, start()},
          {0, host("news.example")},
          {20, bare()},
          {30, finish()}},
         Usage{entry("site:news.example", "news.example", 20)},
         {"15 drift news.example", "20 ended news.example"}},
    };
    // Each scenario runs on a fresh World.
    for (const Scenario& scenario : scenarios) {
        run(scenario);
    }
}

// A listed host, including a subdomain such as live.news.example, is credited and drifts as
// site:news.example in place of the browser.
TEST(FocusGuard, SitesWinOverTheBrowser)
{
    // Sets the rule list that the scenarios apply with sites().
    const QStringList news{"news.example"};
    // Ten seconds on the browser itself, shared by two scenarios.
    const AppUsage browserFor10 = entry("org.example.Browser", "Browser", 10);
    // In the second scenario the site holds 0–20. From 20, docs.example is plain browser time, and
    // the browser is itself distracting, so it drifts at 35. A missing host at 30 keeps the
    // browser. In the away scenario the site holds 0–10 and 25–30, away 10–20, and the browser
    // 20–25 until the host is answered again.
    const Scenario scenarios[] = {
        {"a listed site in a listed browser: the drift is the site",
         FocusGuardMode::nudge,
         {{0, sites(news)},
          {0, activate(browser)},
          {0, start()},
          {5, host("www.news.example")},
          {30, finish()}},
         Usage{entry("site:news.example", "news.example", 25),
               entry("org.example.Browser", "Browser", 5)},
         {"20 drift news.example", "30 ended news.example"}},
        {"a page elsewhere ends the site at once",
         FocusGuardMode::nudge,
         {{0, sites(news)},
          {0, activate(browser)},
          {0, start()},
          {0, host("live.news.example")},
          {20, host("docs.example")},
          {30, noHost()},
          {40, finish()}},
         Usage{entry("org.example.Browser", "Browser", 20),
               entry("site:news.example", "news.example", 20)},
         {"15 drift news.example", "20 ended news.example", "35 drift Browser",
          "40 ended Browser"}},
        {"re-activating the watched browser drops its site until the host changes",
         FocusGuardMode::track,
         {{0, sites(news)},
          {0, activate(browser)},
          {0, start()},
          {0, host("news.example")},
          {10, activate(browser)},
          {20, finish()}},
         Usage{browserFor10, entry("site:news.example", "news.example", 10)},
         {}},
        {"a rule removed while its site is in front drops the site at once",
         FocusGuardMode::track,
         {{0, sites(news)},
          {0, activate(browser)},
          {0, start()},
          {0, host("news.example")},
          {10, sites({"other.example"})},
          {20, finish()}},
         Usage{browserFor10, entry("site:news.example", "news.example", 10)},
         {}},
        {"away drops the site; it comes back with the next answer",
         FocusGuardMode::track,
         {{0, sites(news)},
          {0, activate(browser)},
          {0, start()},
          {0, host("news.example")},
          {10, locked(true)},
          {20, locked(false)},
          {25, host("news.example")},
          {30, finish()}},
         Usage{entry("site:news.example", "news.example", 15), awayFor(10),
               entry("org.example.Browser", "Browser", 5)},
         {}},
    };
    for (const Scenario& scenario : scenarios) {
        run(scenario);
    }
}

// In hide mode a snooze at 20 ends the drift. The editor holds 100–110 and chat the rest of 0–400,
// so chat gets 390. The next drift comes only after the snooze, at 335.5; a second snooze at 30
// moves it to 105.5.
TEST(FocusGuard, SnoozeHoldsDriftsBackAndLooksAgainAfterwards)
{
    const Scenario scenarios[] = {
        {"hide mode: the hidden app comes back and is looked at again after the snooze",
         FocusGuardMode::hide,
         {{0, activate(chat)},
          {0, start()},
          {20, snooze(5)},
          {100, activate(editor)},
          {110, activate(chat)},
          {400, finish()}},
         Usage{chatFor(390), editorFor(10)},
         {"15 drift Chat", "20 ended Chat", "335.5 drift Chat", "400 ended Chat"}},
        {"a snooze during the grace cancels it without a report",
         FocusGuardMode::nudge,
         {{0, activate(chat)}, {0, start()}, {5, snooze(1)}, {100, finish()}},
         Usage{chatFor(100)},
         {"80.5 drift Chat", "100 ended Chat"}},
        {"a second snooze: the first re-evaluation finds the snooze still on",
         FocusGuardMode::nudge,
         {{0, activate(chat)}, {0, start()}, {5, snooze(1)}, {30, snooze(1)}, {200, finish()}},
         Usage{chatFor(200)},
         {"105.5 drift Chat", "200 ended Chat"}},
    };
    for (const Scenario& scenario : scenarios) {
        run(scenario);
    }
}

TEST(FocusGuard, SnoozeUnhidesOnlyAnAppDriftInHideMode)
{
    // Each field selects one case: whether the drift is the site, and whether the editor comes to
    // front before the snooze. The calls field lists the calls the running app must have received.
    struct Case {
        FocusGuardMode mode;
        bool siteDrift;
        bool otherAppFirst;
        QStringList calls;
    };
    const Case cases[] = {
        {FocusGuardMode::hide, false, false, {"unhideAndActivate"}},
        {FocusGuardMode::nudge, false, false, {}},
        {FocusGuardMode::hide, true, false, {}},
        // The hidden app's drift ended when another app came to front.
        {FocusGuardMode::hide, false, true, {}},
    };
    for (const Case& c : cases) {
        // Packs the case into three digits: mode, site drift, other app first.
        SCOPED_TRACE(int(c.mode) * 100 + c.siteDrift * 10 + c.otherAppFirst);
        World w;
        // This app has the distracting browser id under pid 200, so it drifts at the 15-second
        // grace within the 20 seconds advanced.
        const auto app = makeApp(200, QStringLiteral("org.example.Browser"), QStringLiteral("B"));
        w.settings.setFocusGuardMode(c.mode);
        w.settings.setDistractingSites({"news.example"});
        w.front.activate(app);
        w.guard->focusStarted();
        if (c.siteDrift) {
            w.host("news.example");
        }
        w.scheduler.advance(20);
        ASSERT_TRUE(w.guard->drifting().has_value());
        if (c.otherAppFirst) {
            w.front.activate(editor);
        }
        w.guard->snooze(5);
        // Only an app drift in hide mode that is still in progress is unhidden and activated; a
        // site drift, nudge mode or an ended drift leave the app untouched.
        EXPECT_EQ(app->calls, c.calls);
        // After a snooze no drift is in progress, whichever case ran.
        EXPECT_EQ(w.guard->drifting(), std::nullopt);
    }
}

// The drift at 15 counts one name change. Activating chat again keeps the drift, so the count
// stays at 1, and finish clears the name, making it 2. The usage count rises once when finish
// publishes a list and once when the next start clears it. An empty finish leaves it at 2.
TEST(FocusGuard, PublishesTheDriftNameAndTheLastUsageOnlyOnChange)
{
    World w;
    w.settings.setFocusGuardMode(FocusGuardMode::nudge);
    int names = 0;
    int usages = 0;
    QObject::connect(w.guard.get(), &FocusGuard::driftAppNameChanged, [&names] { ++names; });
    QObject::connect(w.guard.get(), &FocusGuard::lastUsageChanged, [&usages] { ++usages; });

    w.front.activate(chat);
    w.guard->focusStarted();
    w.scheduler.advance(20);
    EXPECT_EQ(w.guard->driftAppName(), QStringLiteral("Chat"));
    w.front.activate(chat);
    EXPECT_EQ(names, 1);
    const std::optional<Usage> usage = w.guard->finish();
    EXPECT_EQ(w.guard->driftAppName(), std::nullopt);
    EXPECT_EQ(names, 2);
    EXPECT_EQ(w.guard->lastUsage(), usage);
    EXPECT_EQ(usages, 1);

    // A new session clears the last usage; an empty one leaves it cleared.
    w.guard->focusStarted();
    EXPECT_EQ(w.guard->lastUsage(), std::nullopt);
    EXPECT_EQ(w.guard->finish(), std::nullopt);
    EXPECT_EQ(w.guard->lastUsage(), std::nullopt);
    EXPECT_EQ(usages, 2);

    // Switching the mode off mid-phase publishes the usage, and the phase's list is then none.
    w.guard->focusStarted();
    w.scheduler.advance(30);
    w.settings.setFocusGuardMode(FocusGuardMode::off);
    w.guard->settingsChanged();
    // Turning the mode off mid-phase publishes the 30 seconds of chat at once, and the later
    // finish returns nothing.
    EXPECT_EQ(w.guard->lastUsage(), Usage{chatFor(30)});
    EXPECT_EQ(w.guard->finish(), std::nullopt);
}

// The browser is watched only while sites are listed, the phase runs, the browser is in front and
// the session is not locked.
TEST(FocusGuard, WatchesTheBrowserOnlyWhileSitesMatter)
{
    World w;
    BrowserWatcher& watcher = w.guard->browserWatcher();
    w.front.activate(browser);
    w.guard->focusStarted();
    EXPECT_EQ(watcher.watchedBrowser(), std::nullopt) << "no sites listed";

    w.settings.setDistractingSites({"news.example"});
    w.guard->settingsChanged();
    EXPECT_EQ(watcher.watchedBrowser(), QStringLiteral("org.example.Browser"));
    w.events.setLocked(true);
    EXPECT_EQ(watcher.watchedBrowser(), std::nullopt);
    w.events.setLocked(false);
    EXPECT_EQ(watcher.watchedBrowser(), QStringLiteral("org.example.Browser"));
    w.front.activate(editor);
    EXPECT_EQ(watcher.watchedBrowser(), std::nullopt);
    w.front.activate(browser);
    w.guard->focusPaused();
    EXPECT_EQ(watcher.watchedBrowser(), std::nullopt);
}

// Watching the screens and following the front app go on and off together. The count of 3 is the
// three starts that recorded: focus, resumed and focus again.
TEST(FocusGuard, WatchesTheScreensSleepAndFollowsTheDesktopOnlyWhileItRecords)
{
    World w;
    EXPECT_FALSE(w.events.screensWatched);
    EXPECT_FALSE(w.front.following());
    // The watched field is the state expected after each step for both the screens and the front
    // app.
    const struct {
        const char* step;
        Action action;
        bool watched;
    } steps[] = {
        {"focus", start(), true},
        {"paused", pause(), false},
        {"resumed", start(), true},
        {"finished", finish(), false},
        {"focus again", start(), true},
        {"the guard switched off", mode(FocusGuardMode::off), false},
        {"focus with the guard off", start(), false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.action(w);
        EXPECT_EQ(w.events.screensWatched, s.watched);
        EXPECT_EQ(w.front.following(), s.watched);
    }
    EXPECT_EQ(w.events.screenWatches, 3);
}

TEST(FocusGuard, WhereTheDesktopHidesTheAppInFrontAPhaseSaysWhyItRecordsNothing)
{
    // Expected once per guard when the source cannot tell the front app.
    const QString why = QStringLiteral("Pendril: this desktop doesn't tell which app is in front: "
                                       "the focus guard records no apps or websites");
    for (const bool available : {false, true}) {
        SCOPED_TRACE(available ? "known" : "unknown");
        World w;
        w.front.isAvailable = available;
        EXPECT_EQ(w.guard->seesFrontApp(), available);
        Log::Capture log;
        w.guard->focusStarted();
        w.guard->focusPaused();
        w.guard->focusStarted();
        // Start, pause and start again produce the line only once, and nothing at all when the
        // front app is known.
        EXPECT_EQ(log.lines(), available ? QStringList() : QStringList{why}) << "said once";
        if (!available) {
            EXPECT_EQ(w.guard->finish(), std::nullopt) << "nothing recorded";
        }
    }
    // With the guard off it looks at nothing, so there is nothing to say.
    World off;
    off.front.isAvailable = false;
    off.settings.setFocusGuardMode(FocusGuardMode::off);
    Log::Capture log;
    off.guard->focusStarted();
    // With the mode off, starting a phase logs nothing.
    EXPECT_TRUE(log.lines().isEmpty());
}

} // namespace
