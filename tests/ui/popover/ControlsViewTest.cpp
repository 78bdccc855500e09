/*
 * Checks ControlsView's reset, main and skip buttons. State::of maps a phase and the running and
 * paused flags to the main title, whether reset is enabled and the skip tooltip, without any
 * widgets. The other tests click the buttons against a model from test::ModelHarness and check the
 * engine, the settings and the music calls. The last one puts a TimerSection and a ControlsView in
 * one window to show that minutes typed on the face take effect on Start.
 */
#include "ui/popover/ControlsView.h"

#include "PopoverHarness.h"
#include "ui/look/PillButton.h"
#include "ui/popover/TimerSection.h"
#include "ui/timer/EditableTime.h"
#include "ui/timer/TimerFace.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

using namespace pendril;
using State = ControlsView::State;

TEST(ControlsView, TitlesEnabledRuleAndTooltips)
{
    const struct {
        Phase phase;
        bool running;
        bool paused;
        const char* title;
        bool reset;
        const char* skip;
    } cases[] = {
        {Phase::focus, false, false, "Start", false, "Skip to the break"},
        {Phase::focus, true, false, "Pause", true, "Skip to the break"},
        {Phase::shortBreak, false, true, "Resume", true, "Skip the break"},
        {Phase::longBreak, false, false, "Start", false, "Skip the break"},
    };
    for (const auto& c : cases) {
        // State::of is pure, so each row needs no model or widget.
        const State state = State::of(c.phase, c.running, c.paused);
        EXPECT_EQ(state.mainTitle, QLatin1String(c.title));
        EXPECT_EQ(state.resetEnabled, c.reset);
        EXPECT_EQ(state.skipTooltip, QLatin1String(c.skip));
    }
}

TEST(ControlsView, ButtonsDriveTheEngine)
{
    test::ModelHarness harness;
    AppModel& model = harness.start();
    // With breaks not starting by themselves, skipping leaves the break idle for the checks below.
    model.settings().setAutoStartBreaks(false);
    ControlsView controls(model);
    TimerEngine& engine = model.engine();
    PillButton& reset = *controls.resetButton();
    PillButton& main = *controls.mainButton();
    PillButton& skip = *controls.skipButton();
    EXPECT_FALSE(reset.isEnabled());
    EXPECT_EQ(main.text(), QStringLiteral("Start"));
    EXPECT_EQ(reset.toolTip(), QStringLiteral("Reset this phase"));
    EXPECT_EQ(skip.toolTip(), QStringLiteral("Skip to the break"));

    // The main button cycles Start → Pause → Resume → Pause as the engine runs, pauses and
    // resumes.
    main.click();
    EXPECT_TRUE(engine.isRunning());
    EXPECT_EQ(main.text(), QStringLiteral("Pause"));
    EXPECT_TRUE(reset.isEnabled());
    main.click();
    EXPECT_EQ(main.text(), QStringLiteral("Resume"));
    main.click();
    EXPECT_EQ(main.text(), QStringLiteral("Pause"));

    // Skip while running, breaks not starting by themselves: the break waits.
    skip.click();
    EXPECT_EQ(engine.phase(), Phase::shortBreak);
    EXPECT_TRUE(engine.isIdle());
    EXPECT_EQ(main.text(), QStringLiteral("Start"));
    EXPECT_EQ(skip.toolTip(), QStringLiteral("Skip the break"));
    EXPECT_FALSE(reset.isEnabled());
}

TEST(ControlsView, ResetPausesTheMusicOnlyWhenItPlaysByItself)
{
    for (const bool autoPlay : {true, false}) {
        SCOPED_TRACE(autoPlay);
        test::ModelHarness harness;
        AppModel& model = harness.start();
        model.settings().setAutoPlayMusic(autoPlay);
        ControlsView controls(model);
        controls.mainButton()->click();
        // Calls made while starting are dropped, so only those caused by reset are counted.
        harness.aids->calls.clear();
        controls.resetButton()->click();
        EXPECT_TRUE(model.engine().isIdle());
        EXPECT_EQ(model.engine().phase(), Phase::focus);
        EXPECT_EQ(harness.aids->calls.count(QStringLiteral("pauseMusic")), autoPlay ? 1 : 0);
    }
}

TEST(ControlsView, MinutesTypedOnTheIdleFaceRunWhenStartIsClicked)
{
    test::ModelHarness harness;
    AppModel& model = harness.start();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* section = new TimerSection(model);
    auto* controls = new ControlsView(model);
    column->addWidget(section);
    column->addWidget(controls);
    window.show();
    window.activateWindow();
    // Editing and key clicks need the window to be active, so the test stops if it never becomes
    // so.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    EditableTime& time = *section->face()->time();
    QTest::mouseClick(&time, Qt::LeftButton, {}, time.rect().center());
    ASSERT_TRUE(time.isEditing());
    // Ctrl+A selects the current minutes, so the typed "50" replaces them instead of being
    // appended.
    QTest::keyClick(time.field(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(time.field(), QStringLiteral("50"));
    PillButton& start = *controls->mainButton();
    // The click on Start must commit the edit before the engine starts: 50 minutes becomes a
    // duration and remainder of 3000 s.
    QTest::mouseClick(&start, Qt::LeftButton, {}, start.rect().center());

    EXPECT_TRUE(model.engine().isRunning());
    EXPECT_EQ(model.settings().focusMinutes(), 50);
    EXPECT_EQ(model.engine().currentDuration(), 50 * 60);
    EXPECT_EQ(model.engine().remaining(), 50 * 60);
}
