// What the timer's events do: the history, the credited task, the notifications, the music and
// the focus aids.

#include "AppModelHarness.h"

#include <gtest/gtest.h>

using namespace pendril;
using test::EventFixture;
using test::ModelHarness;

TEST(AppModelEvents, AFinishedFocusPhaseIsStoredWithItsTaskAndCreditsIt)
{
    // Both settings must store and credit the session alike; only the focus-mode call after the
    // break starts differs.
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

        // Moving the clock 25 × 60 = 1500 s past the start lets the next tick end the focus phase.
        f.h.now = f.h.now.addSecs(25 * 60);
        f.engine().tick(); // finished, phase changed and the break started, in one turn
        EXPECT_EQ(f.takeCalls(),
                  QStringList({"finishFocus", "pauseMusic", "pauseMusic",
                               keepDuringBreaks ? "setFocusMode on" : "setFocusMode off"}));

        const QList<FocusSession> saved = f.h.savedSessions();
        ASSERT_EQ(saved.size(), 1);
        EXPECT_EQ(saved.constFirst().taskID, f.chosen.id);
        // The usage the focus aids reported at the finish is stored with the session unchanged.
        EXPECT_EQ(saved.constFirst().apps, usage);
        EXPECT_TRUE(saved.constFirst().completed);
        // A completed focus phase adds one pomodoro to the chosen task.
        EXPECT_EQ(f.h.savedTasks().items().constFirst().completedPomodoros, 1);
        EXPECT_EQ(f.h.system->sounds, QList({SystemServices::Sound::focusEnded}));
    }
}

TEST(AppModelEvents, AFinishedBreakIsStoredBareAndPlaysTheBreakSound)
{
    EventFixture f;
    // Selecting the short break before toggling starts a 5-minute break, which the 5-minute clock
    // move then ends.
    f.engine().select(Phase::shortBreak);
    f.engine().toggle();
    f.h.now = f.h.now.addSecs(5 * 60);
    f.engine().tick();
    const QList<FocusSession> saved = f.h.savedSessions();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.constFirst().phase, Phase::shortBreak);
    // A break stores neither a task nor app usage, even though a current task is chosen.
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
    // The boundary sits at one minute: 59,900 ms of focus is dropped while 60,000 ms is kept; an
    // interrupted break is never kept, even after two minutes.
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
        // finishFocus must come first in every case, including the 500 ms one where nothing is
        // stored.
        EXPECT_EQ(f.takeCalls().first(1), QStringList({"finishFocus"}));
        EXPECT_EQ(f.model->sessions().size(), c.stored ? 1 : 0);
        if (c.stored) {
            const FocusSession session = f.h.savedSessions().constFirst();
            EXPECT_FALSE(session.completed);
            EXPECT_EQ(session.taskID, f.chosen.id);
            EXPECT_EQ(session.apps, f.h.aids->usage);
        }
        EXPECT_EQ(f.model->tasks().items().constFirst().completedPomodoros, 0);
        // Every interruption withdraws the pending phase-end notification, whether or not a
        // session is stored.
        EXPECT_TRUE(f.h.center->calls.contains("removePending pendril.phase-end"));
    }
}

TEST(AppModelEvents, PausingWithdrawsWhatWasScheduledAndResumingSchedulesAgain)
{
    EventFixture f;
    f.engine().toggle();
    f.takeCalls();
    // The centre's calls are cleared so that only what the pause itself does is compared.
    f.h.center->calls.clear();
    f.engine().toggle();
    EXPECT_EQ(f.takeCalls(), QStringList({"focusPaused", "pauseMusic", "setFocusMode off"}));
    EXPECT_EQ(f.h.center->calls,
              QStringList({"removePending pendril.phase-end", "removePending pendril.meeting"}));

    f.h.now = f.h.now.addSecs(30);
    f.h.center->calls.clear();
    f.engine().toggle();
    EXPECT_EQ(f.takeCalls(), QStringList({"focusStarted", "playMusic", "setFocusMode on"}));
    // Only add calls are kept here: resuming schedules the phase end again, but not the meeting
    // notification.
    EXPECT_EQ(f.h.center->calls.filter("add "), QStringList({"add pendril.phase-end"}));
}
