#include "AppModelHarness.h"
#include "core/text/IdText.h"
#include "support/EventLoop.h"
#include "support/FakeRunningApp.h"

#include <gtest/gtest.h>

using namespace pendril;
using test::ModelHarness;

namespace {

// A model with one open task chosen as the current one.
struct EventFixture {
    ModelHarness h;
    TaskItem chosen = test::task(QStringLiteral("Write"));
    AppModel* model = nullptr;

    explicit EventFixture(const std::function<void(ModelHarness&)>& setUp = {})
    {
        h.putTasks(TaskList({chosen}));
        h.defaults->setValue(QStringLiteral("currentTaskID"), IdText::format(chosen.id));
        if (setUp) {
            setUp(h);
        }
        model = &h.start();
    }
    TimerEngine& engine() { return model->engine(); }
    // Runs what the events posted to the event loop.
    void settle() { test::runEventLoop(20); }
    QStringList takeCalls()
    {
        settle();
        const QStringList calls = h.aids->calls;
        h.aids->calls.clear();
        return calls;
    }
};

} // namespace

TEST(AppModelEvents, AFinishedFocusPhaseIsStoredWithItsTaskAndCreditsIt)
{
    for (const bool keepDuringBreaks : {false, true}) {
        SCOPED_TRACE(keepDuringBreaks);
        EventFixture f([&](ModelHarness& h) {
            h.defaults->setValue(QStringLiteral("keepFocusModeDuringBreaks"), keepDuringBreaks);
        });
        const QList<AppUsage> usage = {
            {QStringLiteral("org.editor"), QStringLiteral("Editor"), 1500}};
        f.h.aids->usage = usage;
        f.engine().toggle();
        EXPECT_EQ(f.takeCalls(), QStringList({"focusStarted", "playMusic", "setFocusMode on"}));

        f.h.now = f.h.now.addSecs(25 * 60);
        f.engine().tick(); // finished, phase changed and the break started, in one turn
        EXPECT_EQ(f.takeCalls(),
                  QStringList({"finishFocus", "pauseMusic", "pauseMusic",
                               keepDuringBreaks ? "setFocusMode on" : "setFocusMode off"}));

        const QList<FocusSession> saved = f.h.savedSessions();
        ASSERT_EQ(saved.size(), 1);
        EXPECT_EQ(saved.constFirst().taskID, f.chosen.id);
        EXPECT_EQ(saved.constFirst().apps, usage);
        EXPECT_TRUE(saved.constFirst().completed);
        EXPECT_EQ(f.h.savedTasks().items().constFirst().completedPomodoros, 1);
        EXPECT_EQ(f.h.system->sounds, QList({SystemServices::Sound::focusEnded}));
    }
}

TEST(AppModelEvents, AFinishedBreakIsStoredBareAndPlaysTheBreakSound)
{
    EventFixture f;
    f.engine().select(Phase::shortBreak);
    f.engine().toggle();
    f.h.now = f.h.now.addSecs(5 * 60);
    f.engine().tick();
    const QList<FocusSession> saved = f.h.savedSessions();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.constFirst().phase, Phase::shortBreak);
    EXPECT_EQ(saved.constFirst().taskID, std::nullopt);
    EXPECT_EQ(saved.constFirst().apps, std::nullopt);
    EXPECT_EQ(f.model->tasks().items().constFirst().completedPomodoros, 0);
    EXPECT_EQ(f.h.system->sounds, QList({SystemServices::Sound::breakEnded}));
    EXPECT_FALSE(f.h.aids->calls.contains("finishFocus"));
}

TEST(AppModelEvents, AnInterruptedFocusPhaseIsKeptFromOneMinuteOnWithoutCredit)
{
    struct Case {
        Phase phase;
        qint64 ranMs;
        bool stored;
    };
    const Case cases[] = {
        {Phase::focus, 59'900, false},
        {Phase::focus, 60'000, true},
        {Phase::shortBreak, 120'000, false},
        {Phase::focus, 500, false}, // too short for the engine to report a session
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ranMs);
        EventFixture f;
        f.h.aids->usage = QList<AppUsage>{{QStringLiteral("org.editor"), QStringLiteral("Ed"), 60}};
        f.engine().select(c.phase);
        f.engine().toggle();
        f.takeCalls();
        f.h.now = f.h.now.addMSecs(c.ranMs);
        f.engine().reset();
        EXPECT_EQ(f.takeCalls().first(1), QStringList({"finishFocus"}));
        EXPECT_EQ(f.model->sessions().size(), c.stored ? 1 : 0);
        if (c.stored) {
            const FocusSession session = f.h.savedSessions().constFirst();
            EXPECT_FALSE(session.completed);
            EXPECT_EQ(session.taskID, f.chosen.id);
            EXPECT_EQ(session.apps, f.h.aids->usage);
        }
        EXPECT_EQ(f.model->tasks().items().constFirst().completedPomodoros, 0);
        EXPECT_TRUE(f.h.center->calls.contains("removePending pendril.phase-end"));
    }
}

TEST(AppModelEvents, PausingWithdrawsWhatWasScheduledAndResumingSchedulesAgain)
{
    EventFixture f;
    f.engine().toggle();
    f.takeCalls();
    f.h.center->calls.clear();
    f.engine().toggle();
    EXPECT_EQ(f.takeCalls(), QStringList({"focusPaused", "pauseMusic", "setFocusMode off"}));
    EXPECT_EQ(f.h.center->calls,
              QStringList({"removePending pendril.phase-end", "removePending pendril.meeting"}));

    f.h.now = f.h.now.addSecs(30);
    f.h.center->calls.clear();
    f.engine().toggle();
    EXPECT_EQ(f.takeCalls(), QStringList({"focusStarted", "playMusic", "setFocusMode on"}));
    EXPECT_EQ(f.h.center->calls.filter("add "), QStringList({"add pendril.phase-end"}));
}

TEST(AppModelEvents, TheMeetingHeadsUpComesOnlyForAnEventInsideThePhase)
{
    struct Case {
        qint64 eventInSeconds;
        bool notifications;
        bool scheduled;
        bool refreshed;
    };
    const Case cases[] = {
        {20 * 60, true, true, true},
        {25 * 60, true, false, true}, // exactly at the phase's end
        {20 * 60, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eventInSeconds);
        EventFixture f([&](ModelHarness& h) {
            h.defaults->setValue(QStringLiteral("calendarEnabled"), true);
            h.defaults->setValue(QStringLiteral("fitSessionsToCalendar"), false);
            h.defaults->setValue(QStringLiteral("notificationsEnabled"), c.notifications);
        });
        f.h.aids->event =
            FocusAids::Event{QStringLiteral("Standup"), f.h.now.addSecs(c.eventInSeconds)};
        f.engine().toggle();
        EXPECT_EQ(f.h.center->calls.contains("add pendril.meeting"), c.scheduled);
        EXPECT_EQ(f.takeCalls().contains("refreshCalendar"), c.refreshed);
    }
}

// The calendar answers a refresh later, from a read off the main thread: the heads-up follows
// that answer while the phase that asked still runs, and only then.
TEST(AppModelEvents, TheMeetingHeadsUpFollowsTheCalendarsLaterAnswer)
{
    EventFixture f([](ModelHarness& h) {
        h.defaults->setValue(QStringLiteral("calendarEnabled"), true);
        h.defaults->setValue(QStringLiteral("fitSessionsToCalendar"), false);
        h.defaults->setValue(QStringLiteral("notificationsEnabled"), true);
    });
    f.h.aids->holdCalendarAnswers = true;
    const auto answer = [&f](const std::optional<FocusAids::Event>& event) {
        f.h.center->calls.clear();
        f.h.aids->event = event;
        for (const std::function<void()>& done : std::exchange(f.h.aids->heldCalendarAnswers, {})) {
            done();
        }
        return f.h.center->calls.filter(QStringLiteral("pendril.meeting"));
    };
    const FocusAids::Event standup{QStringLiteral("Standup"), f.h.now.addSecs(20 * 60)};

    // Nothing was known when the phase started; the answer brings the meeting.
    f.engine().toggle();
    EXPECT_EQ(answer(standup),
              QStringList({"removePending pendril.meeting", "add pendril.meeting"}));

    // Resumed, the known meeting is announced at once; the answer says it was cancelled.
    f.engine().toggle();
    f.engine().toggle();
    EXPECT_EQ(answer(std::nullopt), QStringList({"removePending pendril.meeting"}));

    // An answer that comes after the phase ended changes nothing.
    f.engine().reset();
    f.engine().toggle();
    f.engine().reset();
    EXPECT_TRUE(answer(standup).isEmpty());
}

TEST(AppModelEvents, AFocusPhaseIsFittedBeforeTheNextEvent)
{
    struct Case {
        Phase phase;
        bool fit;
        double seconds;
        bool shortened;
    };
    const Case cases[] = {
        {Phase::focus, true, 18 * 60, true}, // 20 minutes away, 2 minutes of buffer
        {Phase::focus, false, 25 * 60, false},
        {Phase::shortBreak, true, 5 * 60, false},
    };
    for (const Case& c : cases) {
        EventFixture f([&](ModelHarness& h) {
            h.defaults->setValue(QStringLiteral("calendarEnabled"), true);
            h.defaults->setValue(QStringLiteral("notificationsEnabled"), false);
            h.defaults->setValue(QStringLiteral("fitSessionsToCalendar"), c.fit);
        });
        f.h.aids->event = FocusAids::Event{QStringLiteral("Review"), f.h.now.addSecs(20 * 60)};
        f.engine().select(c.phase);
        f.engine().toggle();
        EXPECT_DOUBLE_EQ(f.engine().currentDuration(), c.seconds);
        EXPECT_EQ(f.model->sessionWasShortened(), c.shortened);
        EXPECT_EQ(f.takeCalls().contains("refreshCalendar"), c.fit && c.phase == Phase::focus);
    }
}

TEST(AppModelEvents, ADriftSaysAnAppWasHiddenOnlyWhenHidingWorked)
{
    struct Case {
        const char* mode;
        bool hideWorks;
        Notifier::DriftStyle style;
        bool withdrawnAtEnd;
    };
    const Case cases[] = {
        {"hide", true, Notifier::DriftStyle::hidden, false},
        {"hide", false, Notifier::DriftStyle::nudge, true},
        {"nudge", true, Notifier::DriftStyle::nudge, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EventFixture f([&](ModelHarness& h) {
            h.defaults->setValue(QStringLiteral("focusGuardMode"), QString::fromUtf8(c.mode));
        });
        const auto app = test::makeApp(4242, QStringLiteral("org.chat"), QStringLiteral("Chat"));
        app->hideWorks = c.hideWorks;
        f.h.aids->drift = FocusAids::Drift{app, {}};
        f.h.aids->onDrift(FocusAids::Drift{app, {}});
        ASSERT_FALSE(f.h.center->added.isEmpty());
        const NotificationRequest& posted = f.h.center->added.constLast();
        EXPECT_EQ(posted.content.categoryIdentifier, Notifier::categoryIdentifier(c.style));
        const QString text = posted.content.title + QLatin1Char(' ') + posted.content.body;
        EXPECT_TRUE(text.contains(QStringLiteral("Write")) && text.contains(QStringLiteral("Chat")))
            << text.toStdString();
        EXPECT_EQ(app->calls, c.style == Notifier::DriftStyle::hidden || !c.hideWorks
                                  ? QStringList({"hide"})
                                  : QStringList());

        f.h.center->calls.clear();
        f.h.aids->drift.reset();
        f.h.aids->onDriftEnded(FocusAids::Drift{app, {}});
        EXPECT_EQ(f.h.center->calls.contains("removeDelivered pendril.drift"), c.withdrawnAtEnd);
    }
}

TEST(AppModelEvents, ADesktopThatAnswersLaterStillDecidesTheDriftNotice)
{
    // The desktop's answer comes after the drift, and a hidden app has often ended the drift
    // by then: the notice that it was hidden shows all the same. A refusal that comes after the
    // drift ended shows nothing.
    struct Case {
        const char* what;
        bool hidden;
        bool endedBefore;
        std::optional<Notifier::DriftStyle> shown;
    };
    const Case cases[] = {
        {"hidden, drift still on", true, false, Notifier::DriftStyle::hidden},
        {"hidden, drift ended by it", true, true, Notifier::DriftStyle::hidden},
        {"refused, drift still on", false, false, Notifier::DriftStyle::nudge},
        {"refused, drift over", false, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventFixture f([&](ModelHarness& h) {
            h.defaults->setValue(QStringLiteral("focusGuardMode"), QStringLiteral("hide"));
        });
        const auto app = std::make_shared<test::LateHidingApp>(
            4242, 1000, QStringLiteral("org.chat"), QStringLiteral("Chat"));
        f.h.aids->drift = FocusAids::Drift{app, {}};
        f.h.aids->onDrift(FocusAids::Drift{app, {}});
        EXPECT_TRUE(f.h.center->added.isEmpty()) << "nothing said before the desktop answers";
        if (c.endedBefore) {
            f.h.aids->drift.reset();
            f.h.aids->onDriftEnded(FocusAids::Drift{app, {}});
        }
        app->answer(c.hidden);
        if (!c.shown) {
            EXPECT_TRUE(f.h.center->added.isEmpty());
            continue;
        }
        ASSERT_FALSE(f.h.center->added.isEmpty());
        EXPECT_EQ(f.h.center->added.constLast().content.categoryIdentifier,
                  Notifier::categoryIdentifier(*c.shown));
    }
}

TEST(AppModelEvents, ASiteDriftIsNamedByItsRuleAndTheButtonsReachTheGuard)
{
    EventFixture f;
    f.h.aids->onDrift(FocusAids::Drift{nullptr, QStringLiteral("news.example")});
    EXPECT_EQ(f.h.center->added.constLast().content.categoryIdentifier,
              Notifier::categoryIdentifier(Notifier::DriftStyle::site));

    const auto respond = [&](Notifier::Action action) {
        f.h.center->respond(Notifier::driftIdentifier, rawValue(action));
        f.settle();
    };
    respond(Notifier::Action::snooze);
    EXPECT_EQ(f.h.aids->calls, QStringList({"snooze 5"}));
    // "Hide App" after the drift ended, or for a site, does nothing.
    respond(Notifier::Action::hideApp);
    f.h.aids->drift = FocusAids::Drift{nullptr, QStringLiteral("news.example")};
    respond(Notifier::Action::hideApp);
    const auto app = test::makeApp(7, QStringLiteral("org.chat"));
    f.h.aids->drift = FocusAids::Drift{app, {}};
    respond(Notifier::Action::hideApp);
    EXPECT_EQ(app->calls, QStringList({"hide"}));
}

TEST(AppModelEvents, SettingsChangesReachTheServices)
{
    struct Case {
        const char* name;
        std::function<void(AppSettings&)> change;
        bool hasAccess;
        QStringList calls;
    };
    const Case cases[] = {
        {"music",
         [](AppSettings& s) { s.setAmbientSound(AmbientSound::brown); },
         true,
         {"syncMusicSettings"}},
        {"guard",
         [](AppSettings& s) { s.setFocusGuardMode(FocusGuardMode::nudge); },
         true,
         {"guardSettingsChanged"}},
        {"focus mode",
         [](AppSettings& s) { s.setFocusModeEnabled(true); },
         true,
         {"setFocusMode off"}},
        {"calendar with access",
         [](AppSettings& s) { s.setCalendarEnabled(true); },
         true,
         {"refreshCalendar"}},
        {"calendar without access",
         [](AppSettings& s) { s.setCalendarEnabled(true); },
         false,
         {"enableCalendar"}},
        {"calendar off",
         [](AppSettings& s) { s.setCalendarEnabled(false); },
         true,
         {"disableCalendar"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventFixture f;
        f.h.aids->hasAccess = c.hasAccess;
        f.h.center->calls.clear();
        c.change(f.model->settings());
        EXPECT_EQ(f.takeCalls(), c.calls);
    }
    // A guard mode that reacts to drift asks for notification permission.
    EventFixture f;
    f.h.center->calls.clear();
    f.model->settings().setFocusGuardMode(FocusGuardMode::hide);
    EXPECT_EQ(f.h.center->calls, QStringList({"authorization"}));
}
