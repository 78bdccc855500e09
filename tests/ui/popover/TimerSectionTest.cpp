/*
 * Tests the popover's timer section. Its face mirrors the engine's remaining time, progress, and
 * running or paused state, and it offers a minutes editor only while idle. Typed minutes go to
 * whichever phase is selected when the edit commits, clamped to that phase's limit. At a phase
 * end, the clock rolls from 0:01 straight to the next phase's time and keeps 0:01 as its previous
 * text.
 */
#include "ui/popover/TimerSection.h"

#include "PopoverHarness.h"
#include "ui/popover/CurrentTaskPicker.h"
#include "ui/timer/EditableTime.h"
#include "ui/timer/TimeText.h"
#include "ui/timer/TimerFace.h"

#include <gtest/gtest.h>

using namespace pendril;

TEST(TimerSection, FaceFollowsTheEngineAndEditsOnlyWhileIdle)
{
    test::ModelHarness harness;
    AppModel& model = harness.start();
    model.settings().setTimerStyle(TimerStyle::bar);
    TimerSection section(model);
    const TimerFaceValues& values = section.face()->values();
    EXPECT_EQ(values.style, TimerStyle::bar);
    // Focus starts at 25 minutes, 1500 seconds, with no progress yet.
    EXPECT_EQ(values.remaining, 1500);
    EXPECT_EQ(values.progress, 0);
    // An edit handler is present only while the engine is idle.
    EXPECT_TRUE(values.onEditMinutes);

    model.engine().toggle();
    // With 375 of 1500 seconds gone, 1125 are left and progress is 375 / 1500 = 0.25.
    harness.now = harness.now.addSecs(375);
    model.engine().tick();
    EXPECT_EQ(section.face()->values().remaining, 1125);
    EXPECT_DOUBLE_EQ(section.face()->values().progress, 0.25);
    EXPECT_TRUE(section.face()->values().isRunning);
    EXPECT_FALSE(section.face()->values().onEditMinutes);
    model.engine().toggle();
    EXPECT_TRUE(section.face()->values().isPaused);
    // Pausing does not bring the editor back.
    EXPECT_FALSE(section.face()->values().onEditMinutes);

    EXPECT_NE(section.picker(), nullptr);
    EXPECT_NE(section.note(), nullptr);
}

TEST(TimerSection, TypedMinutesSetThePhaseSelectedAtCommitClamped)
{
    test::ModelHarness harness;
    AppModel& model = harness.start();
    TimerSection section(model);
    AppSettings& settings = model.settings();

    // The handler is copied while focus is selected and kept for the calls below.
    const std::function<void(qint64)> onFocus = section.face()->values().onEditMinutes;
    // 200 minutes are clamped to focus's limit of 120.
    onFocus(200);
    EXPECT_EQ(settings.focusMinutes(), 120);
    EXPECT_EQ(section.face()->values().remaining, 120 * 60);

    // An edit begun on focus and committed after the phase changed sets the new phase.
    model.engine().select(Phase::shortBreak);
    // The same copied handler now sets the short break, since the phase is read at commit; focus
    // keeps its 120.
    onFocus(30);
    EXPECT_EQ(settings.shortBreakMinutes(), 30);
    EXPECT_EQ(settings.focusMinutes(), 120);
    EXPECT_EQ(section.face()->values().remaining, 30 * 60);

    model.engine().select(Phase::longBreak);
    // 90 minutes are clamped to the long break's limit of 60.
    section.face()->values().onEditMinutes(90);
    EXPECT_EQ(settings.longBreakMinutes(), 60);
}

TEST(TimerSection, APhaseEndRollsFromTheLastShownTimeStraightToTheNextPhase)
{
    // One-minute focus and five-minute breaks, as a first try of the timer sets them: the engine
    // passes through the ended phase's full length before it moves on, in one turn.
    const struct {
        const char* what;
        Phase phase;
        bool autoStartBreaks;
        const char* next;
    } cases[] = {
        {"a break ends", Phase::shortBreak, false, "1:00"},
        {"focus ends, the break waits", Phase::focus, false, "5:00"},
        {"focus ends, the break starts", Phase::focus, true, "5:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::ModelHarness harness;
        AppModel& model = harness.start();
        model.settings().setFocusMinutes(1);
        model.settings().setShortBreakMinutes(5);
        model.settings().setAutoStartBreaks(c.autoStartBreaks);
        TimerSection section(model);
        section.show();
        const TimeText& clock = *section.face()->time()->clock();
        TimerEngine& engine = model.engine();
        engine.select(c.phase);
        engine.toggle();
        // Runs the phase to one second before its end, so the clock reads 0:01.
        harness.now = harness.now.addSecs(qint64(engine.currentDuration()) - 1);
        engine.tick();
        ASSERT_EQ(clock.text(), "0:01");
        section.face()->grab(); // the frame that shows it

        harness.now = harness.now.addSecs(1);
        engine.tick();
        EXPECT_EQ(clock.text(), c.next);
        // The previous text is the 0:01 last shown, not the ended phase's full length that the
        // engine passes through.
        EXPECT_EQ(clock.previousText(), "0:01");
    }
}
