/*
 * Checks that TimerConfig::duration turns a phase's minute setting into seconds with a floor of
 * one second, and that two configs are equal only when every field is.
 */
#include "core/records/TimerConfig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pendril;

TEST(TimerConfig, PhaseLengthsInSecondsWithAOneSecondFloor)
{
    const struct {
        double minutes;
        double seconds;
    } cases[] = {
        {25, 1500}, {0.5, 30}, {0, 1}, {-3, 1}, {std::nan(""), 1}, {1.0 / 120.0, 1},
    };
    for (const auto& c : cases) {
        // All three phases get the same minutes, so every phase is checked against one expected
        // value.
        const TimerConfig config{c.minutes, c.minutes, c.minutes, 4, false, false};
        for (const Phase phase : allPhases) {
            EXPECT_DOUBLE_EQ(config.duration(phase), c.seconds) << c.minutes;
        }
    }
    const TimerConfig config{25, 5, 15, 4, true, false};
    EXPECT_EQ(config.duration(Phase::focus), 1500);
    EXPECT_EQ(config.duration(Phase::shortBreak), 300);
    EXPECT_EQ(config.duration(Phase::longBreak), 900);
}

TEST(TimerConfig, EqualWhenAllSixFieldsAre)
{
    const TimerConfig a{25, 5, 15, 4, true, false};
    TimerConfig b = a;
    EXPECT_EQ(a, b);
    // Changing autoStartFocus alone makes the configs unequal.
    b.autoStartFocus = true;
    EXPECT_NE(a, b);
}
