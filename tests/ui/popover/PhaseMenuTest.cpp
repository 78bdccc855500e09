/*
 * Tests the phase button. PhaseMenuState::of maps a phase and an idle flag to a title, an
 * accessible name, a tooltip and whether the choices are enabled. The PhaseMenu widget follows its
 * TimerEngine: while idle, picking an item selects that phase; while running, every choice is
 * disabled and a divider plus a disabled hint are added. The button's size hint also grows with
 * its title.
 */
#include "ui/popover/PhaseMenu.h"

#include "PopoverHarness.h"

#include <gtest/gtest.h>

using namespace pendril;

TEST(PhaseMenu, StateByPhaseAndStatus)
{
    const struct {
        Phase phase;
        bool idle;
        const char* tooltip;
    } cases[] = {
        {Phase::focus, true, "Choose a phase"},
        {Phase::shortBreak, false, "Reset the timer to switch phases"},
        {Phase::longBreak, true, "Choose a phase"},
    };
    for (const auto& c : cases) {
        // Only the idle flag decides whether the choices are enabled and which tooltip shows; the
        // phase only changes the title and the name.
        const PhaseMenuState state = PhaseMenuState::of(c.phase, c.idle);
        EXPECT_EQ(state.title, title(c.phase));
        EXPECT_EQ(state.accessibleName, QStringLiteral("Phase: ") + title(c.phase));
        EXPECT_EQ(state.tooltip, QLatin1String(c.tooltip));
        EXPECT_EQ(state.choicesEnabled, c.idle);
    }
}

TEST(PhaseMenu, IdleChoosesThePhaseAndRunningOnlyTellsToReset)
{
    test::ModelHarness harness;
    AppModel& model = harness.start();
    TimerEngine& engine = model.engine();
    PhaseMenu button(engine);
    QMenu& menu = *button.menu();

    // In items() output, the check mark shows the engine's current phase, Focus at start.
    EXPECT_EQ(test::items(menu),
              (QStringList{QStringLiteral("✓ Focus"), QStringLiteral("Short Break"),
                           QStringLiteral("Long Break")}));
    int phaseChanges = 0;
    // The counter counts real phase switches from the engine.
    QObject::connect(&engine, &TimerEngine::phaseChanged, &button, [&] { ++phaseChanges; });

    // The phase already chosen changes nothing.
    test::item(menu, QStringLiteral("Focus"))->trigger();
    // Picking the current phase makes no phaseChanged emission.
    EXPECT_EQ(phaseChanges, 0);

    test::item(menu, QStringLiteral("Short Break"))->trigger();
    EXPECT_EQ(engine.phase(), Phase::shortBreak);
    EXPECT_TRUE(engine.isIdle());
    EXPECT_EQ(button.text(), QStringLiteral("Short Break"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Phase: Short Break"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Choose a phase"));

    // toggle starts the timer: every choice shows bracketed (disabled), followed by a divider and
    // the disabled hint.
    engine.toggle();
    EXPECT_EQ(test::items(menu),
              (QStringList{QStringLiteral("[Focus]"), QStringLiteral("[✓ Short Break]"),
                           QStringLiteral("[Long Break]"), QStringLiteral("-"),
                           QStringLiteral("[Reset the timer to switch]")}));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Reset the timer to switch phases"));
    // Even a choice that slips through leaves the running phase alone.
    test::item(menu, QStringLiteral("Long Break"))->trigger();
    // Triggering the action directly still leaves the running phase unchanged.
    EXPECT_EQ(engine.phase(), Phase::shortBreak);

    engine.reset();
    // After reset the divider and hint are hidden again, leaving the three phases.
    EXPECT_EQ(test::items(menu).size(), 3);
    EXPECT_TRUE(test::item(menu, QStringLiteral("Long Break"))->isEnabled());
}

TEST(PhaseMenu, ButtonGrowsWithItsTitle)
{
    test::ModelHarness harness;
    AppModel& model = harness.start();
    PhaseMenu button(model.engine());
    const QSize focus = button.sizeHint();
    EXPECT_GE(focus.height(), PhaseMenu::minimumHeight);
    model.engine().select(Phase::longBreak);
    // Long Break is a longer title than Focus, so the width hint increases.
    EXPECT_GT(button.sizeHint().width(), focus.width());
}
