// The focus aids in step with the timer and the settings: the meeting heads-up, a phase fitted
// before the next event, the drift notifications and their buttons, the settings' changes.

#include "AppModelHarness.h"
#include "core/base/Log.h"
#include "support/FakeRunningApp.h"

#include <gtest/gtest.h>

using namespace pendril;
using test::EventFixture;
using test::ModelHarness;

// A heads-up is scheduled only for an event strictly inside the running phase while notifications
// are on. The 25-minute case shows that an event landing exactly on the phase's end gets none.
TEST(FocusCoordinator, TheMeetingHeadsUpComesOnlyForAnEventInsideThePhase)
{
    struct Case {
        qint64 eventInSeconds;
        bool notifications;
        bool scheduled;
        bool refreshed;
    };
    // With fitting off, the phase keeps its full length. With notifications off, the calendar is
    // not refreshed at all, so the refresh is only asked for when a heads-up could follow from it.
    const Case cases[] = {
        {20 * 60, true, true, true},
        {25 * 60, true, false, true}, // exactly at the phase's end
        {20 * 60, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eventInSeconds);
        // The lambda sets the stored settings the fixture's model uses; each case gets a fresh
        // fixture, so no state carries between cases.
        EventFixture f([&](ModelHarness& h) {
            h.defaults->setValue(QStringLiteral("calendarEnabled"), true);
            h.defaults->setValue(QStringLiteral("fitSessionsToCalendar"), false);
            h.defaults->setValue(QStringLiteral("notificationsEnabled"), c.notifications);
        });
        f.h.aids->event =
            FocusAids::Event{QStringLiteral("Standup"), f.h.now.addSecs(c.eventInSeconds)};
        f.engine().toggle();
        // The notification center fake records each scheduled request as "add" followed by its
        // identifier.
        EXPECT_EQ(f.h.center->calls.contains("add pendril.meeting"), c.scheduled);
        EXPECT_EQ(f.takeCalls().contains("refreshCalendar"), c.refreshed);
    }
}

// The calendar answers a refresh later, from a read off the main thread: the heads-up follows
// that answer while the phase that asked still runs, and only then.
TEST(FocusCoordinator, TheMeetingHeadsUpFollowsTheCalendarsLaterAnswer)
{
    EventFixture f([](ModelHarness& h) {
        h.defaults->setValue(QStringLiteral("calendarEnabled"), true);
        h.defaults->setValue(QStringLiteral("fitSessionsToCalendar"), false);
        h.defaults->setValue(QStringLiteral("notificationsEnabled"), true);
    });
    // Holding the answers makes afterCalendarRefresh queue each callback in heldCalendarAnswers
    // instead of running it, so the test decides when the calendar replies.
    f.h.aids->holdCalendarAnswers = true;
    // Sets the event the calendar will report, then runs every queued callback. std::exchange
    // empties the queue before the run, so a callback that queues another is left for a later
    // answer. Only the meeting-related center calls are returned.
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
    // The answer first withdraws any pending heads-up and then adds the new one, so a repeated
    // answer replaces the notice rather than stacking a second.
    EXPECT_EQ(answer(standup),
              QStringList({"removePending pendril.meeting", "add pendril.meeting"}));

    // Resumed, the known meeting is announced at once; the answer says it was cancelled.
    f.engine().toggle();
    // The first toggle pauses and this one resumes. The resumed phase asks for a new refresh whose
    // answer is held until the next call.
    f.engine().toggle();
    // The calendar now reports no event, so the pending heads-up is withdrawn and nothing new is
    // added.
    EXPECT_EQ(answer(std::nullopt), QStringList({"removePending pendril.meeting"}));

    // An answer that comes after the phase ended changes nothing.
    f.engine().reset();
    // The first reset ends the resumed phase; this toggle starts a new one, and the reset after it
    // ends that one while its answer is still held.
    f.engine().toggle();
    f.engine().reset();
    EXPECT_TRUE(answer(standup).isEmpty());
}

// Fitting applies only to focus phases. With the event 20 minutes away and a 2-minute buffer, the
// phase becomes 20*60 - 2*60 = 1080 seconds. Without fitting it stays at 25*60, and a short break
// stays at 5*60.
TEST(FocusCoordinator, AFocusPhaseIsFittedBeforeTheNextEvent)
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
        // Notifications are off here, so the only reason to refresh the calendar is fitting a
        // focus phase.
        EXPECT_EQ(f.takeCalls().contains("refreshCalendar"), c.fit && c.phase == Phase::focus);
    }
}

// In hide mode, the notice says the app was hidden only if the hide took effect; a refused hide
// falls back to a nudge. Only nudge notices are withdrawn when the drift ends, while a hidden
// notice stays.
TEST(FocusCoordinator, ADriftSaysAnAppWasHiddenOnlyWhenHidingWorked)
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
        // drifting() reports this drift while onDrift runs, so the coordinator sees it as still in
        // progress.
        f.h.aids->drift = FocusAids::Drift{app, {}};
        f.h.aids->onDrift(FocusAids::Drift{app, {}});
        ASSERT_FALSE(f.h.center->added.isEmpty());
        const NotificationRequest& posted = f.h.center->added.constLast();
        EXPECT_EQ(posted.content.categoryIdentifier, Notifier::categoryIdentifier(c.style));
        const QString text = posted.content.title + QLatin1Char(' ') + posted.content.body;
        // Title and body together must name both "Write" and the drifting app.
        EXPECT_TRUE(text.contains(QStringLiteral("Write")) && text.contains(QStringLiteral("Chat")))
            << text.toStdString();
        // Hide mode always asks the app to hide, whether or not that works; nudge mode never does.
        EXPECT_EQ(app->calls, c.style == Notifier::DriftStyle::hidden || !c.hideWorks
                                  ? QStringList({"hide"})
                                  : QStringList());

        // Clearing the center's log isolates the calls made when the drift ends.
        f.h.center->calls.clear();
        f.h.aids->drift.reset();
        f.h.aids->onDriftEnded(FocusAids::Drift{app, {}});
        EXPECT_EQ(f.h.center->calls.contains("removeDelivered pendril.drift"), c.withdrawnAtEnd);
    }
}

// Hide mode: every drift of an app asks the desktop to hide it again. Where the desktop ignores
// the request, each notice nudges and the journal says why, once.
TEST(FocusCoordinator, EachDriftHidesAgainAndARefusalIsToldOnce)
{
    for (const bool hideWorks : {true, false}) {
        SCOPED_TRACE(hideWorks);
        // The capture collects the log lines written while it is in scope, so each loop pass
        // checks its own journal.
        Log::Capture log;
        EventFixture f([](ModelHarness& h) {
            h.defaults->setValue(QStringLiteral("focusGuardMode"), QStringLiteral("hide"));
        });
        const auto app = test::makeApp(4242, QStringLiteral("org.chat"), QStringLiteral("Chat"));
        app->hideWorks = hideWorks;
        QStringList categories;
        // Three separate drifts of the same app, each ended before the next begins.
        for (int drift = 0; drift < 3; ++drift) {
            f.h.aids->drift = FocusAids::Drift{app, {}};
            f.h.aids->onDrift(FocusAids::Drift{app, {}});
            ASSERT_FALSE(f.h.center->added.isEmpty());
            categories << f.h.center->added.constLast().content.categoryIdentifier;
            f.h.aids->drift.reset();
            f.h.aids->onDriftEnded(FocusAids::Drift{app, {}});
        }
        // Hiding is retried on every drift even after a refusal.
        EXPECT_EQ(app->calls, QStringList({"hide", "hide", "hide"}));
        const QString style = Notifier::categoryIdentifier(hideWorks ? Notifier::DriftStyle::hidden
                                                                     : Notifier::DriftStyle::nudge);
        EXPECT_EQ(categories, QStringList({style, style, style}));
        // A refusal is written to the log once, not once per drift.
        EXPECT_EQ(log.lines(),
                  hideWorks ? QStringList()
                            : QStringList({"Pendril: the focus guard couldn't hide Chat: the "
                                           "desktop ignores it; its drift notification nudges "
                                           "instead"}));
    }
}

TEST(FocusCoordinator, ADesktopThatAnswersLaterStillDecidesTheDriftNotice)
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
        // The app answers the hide request only when answer() is called, so the test can end the
        // drift before the desktop replies.
        const auto app = std::make_shared<test::LateHidingApp>(
            4242, 1000, QStringLiteral("org.chat"), QStringLiteral("Chat"));
        f.h.aids->drift = FocusAids::Drift{app, {}};
        f.h.aids->onDrift(FocusAids::Drift{app, {}});
        // The notice waits for the desktop's answer, since its style depends on it.
        EXPECT_TRUE(f.h.center->added.isEmpty()) << "nothing said before the desktop answers";
        if (c.endedBefore) {
            f.h.aids->drift.reset();
            f.h.aids->onDriftEnded(FocusAids::Drift{app, {}});
        }
        // A hide that succeeds posts the hidden notice even after the drift ended. A refusal posts
        // a nudge only while the drift is still on.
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

TEST(FocusCoordinator, ASiteDriftIsNamedByItsRuleAndTheButtonsReachTheGuard)
{
    EventFixture f;
    // A site drift carries no app, only the rule that matched, and gets the site style of notice.
    f.h.aids->onDrift(FocusAids::Drift{nullptr, QStringLiteral("news.example")});
    EXPECT_EQ(f.h.center->added.constLast().content.categoryIdentifier,
              Notifier::categoryIdentifier(Notifier::DriftStyle::site));

    // Simulates pressing a button on the drift notification. settle() then lets the response's
    // queued work run before the checks.
    const auto respond = [&](Notifier::Action action) {
        f.h.center->respond(Notifier::driftIdentifier, rawValue(action));
        f.settle();
    };
    respond(Notifier::Action::snooze);
    // Snooze reaches the guard as a 5-minute snooze.
    EXPECT_EQ(f.h.aids->calls, QStringList({"snooze 5"}));
    // "Hide App" after the drift ended, or for a site, does nothing.
    respond(Notifier::Action::hideApp);
    f.h.aids->drift = FocusAids::Drift{nullptr, QStringLiteral("news.example")};
    // The current drift is a site with no app, so again nothing is hidden.
    respond(Notifier::Action::hideApp);
    const auto app = test::makeApp(7, QStringLiteral("org.chat"));
    f.h.aids->drift = FocusAids::Drift{app, {}};
    respond(Notifier::Action::hideApp);
    // Of the three Hide App presses, only the one with an app drift current reached the app.
    EXPECT_EQ(app->calls, QStringList({"hide"}));
}

TEST(FocusCoordinator, SettingsChangesReachTheServices)
{
    struct Case {
        const char* name;
        std::function<void(AppSettings&)> change;
        bool hasAccess;
        QStringList calls;
    };
    // Each change is expected to produce exactly one service call. With no phase started, enabling
    // focus mode still sends setFocusMode off. Enabling the calendar refreshes it when access
    // exists and asks to enable it otherwise.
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
        // Clearing the center's log leaves only the calls this change causes.
        f.h.center->calls.clear();
        c.change(f.model->settings());
        EXPECT_EQ(f.takeCalls(), c.calls);
    }
    // A guard mode that reacts to drift asks for notification permission.
    EventFixture f;
    f.h.center->calls.clear();
    f.model->settings().setFocusGuardMode(FocusGuardMode::hide);
    // Switching to hide mode makes a single notification authorization request.
    EXPECT_EQ(f.h.center->calls, QStringList({"authorization"}));
}
