/*
 * Checks the pure state behind the cycle dashes. CycleDashesState::of turns a phase, a session
 * position, a cycle length and the running and Reduce Motion flags into a list of dashes, a label
 * and a tooltip, and rowWidth gives the row's width for a dash count.
 */
#include "ui/timer/CycleDashesState.h"

#include <gtest/gtest.h>

using namespace pendril;

namespace {

using Dash = CycleDashesState::Dash;
// Each expected dash pairs a level with a pulse flag, and only the pulsing one sets the flag.
const Dash done{1, false};
const Dash toCome{0.15, false};
const Dash current{0.5, false};
const Dash pulsing{0.3, true};

} // namespace

TEST(CycleDashes, DashLevelsByPhaseAndTimer)
{
    // Dashes before the position are done and the one at it is current. Only a running focus
    // without Reduce Motion pulses, a long break fills every dash, and length 0 still draws one.
    const struct {
        const char* name;
        Phase phase;
        qint64 position;
        qint64 length;
        bool running;
        bool reduceMotion;
        QVector<Dash> dashes;
    } cases[] = {
        {"running focus pulses", Phase::focus, 2, 4, true, false, {done, pulsing, toCome, toCome}},
        {"idle focus", Phase::focus, 2, 4, false, false, {done, current, toCome, toCome}},
        {"Reduce Motion stops the pulse",
         Phase::focus,
         2,
         4,
         true,
         true,
         {done, current, toCome, toCome}},
        {"short break never pulses",
         Phase::shortBreak,
         3,
         4,
         true,
         false,
         {done, done, current, toCome}},
        {"long break fills every dash",
         Phase::longBreak,
         1,
         4,
         true,
         false,
         {done, done, done, done}},
        {"length 0 still draws one", Phase::focus, 1, 0, false, false, {current}},
        {"length 1", Phase::focus, 1, 1, true, false, {pulsing}},
        {"position beyond the length", Phase::focus, 6, 4, true, false, {done, done, done, done}},
    };
    for (const auto& c : cases) {
        const auto state =
            CycleDashesState::of(c.phase, c.position, c.length, c.running, c.reduceMotion);
        EXPECT_EQ(state.dashes, c.dashes) << c.name;
    }
}

// A position past the length is clamped, so 6 of 4 reads "Session 4 of 4". The tooltip is the
// label with a fixed ending.
TEST(CycleDashes, LabelNeverCountsPastTheLength)
{
    const struct {
        qint64 position;
        qint64 length;
        const char* label;
    } cases[] = {
        {2, 4, "Session 2 of 4"},
        {6, 4, "Session 4 of 4"},
        {1, 1, "Session 1 of 1"},
        {1, 12, "Session 1 of 12"},
    };
    for (const auto& c : cases) {
        const auto state = CycleDashesState::of(Phase::focus, c.position, c.length, false, false);
        EXPECT_EQ(state.label, QLatin1String(c.label));
        EXPECT_EQ(state.tooltip, QLatin1String(c.label) + QLatin1String(" before a long break"));
    }
}

// Both values fit dashes 7 wide with gaps of 4: 4 × 7 + 3 × 4 = 40.
TEST(CycleDashes, RowWidth)
{
    EXPECT_DOUBLE_EQ(CycleDashesState::rowWidth(1), 7);
    EXPECT_DOUBLE_EQ(CycleDashesState::rowWidth(4), 40);
}
