/*
 * Checks the pure mapping from the timer's values to what the face shows. `TimerFaceState::of`
 * takes the values and a Reduce Motion flag, the second argument. It returns the height and clock
 * size for each style, the caption, the arc opacity, the kind of progress animation, whether the
 * clock is editable, and progress clamped to 0..1. Static helpers turn a progress share into bar
 * and arc geometry, and the tests give worked numbers for each.
 */
#include "ui/timer/TimerFaceState.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pendril;

namespace {

// Sets only the phase and the two timer flags. Style, progress and everything else keep their
// defaults, so each case differs only in timer state.
TimerFaceValues valuesFor(Phase phase, bool isRunning, bool isPaused)
{
    TimerFaceValues values;
    values.phase = phase;
    values.isRunning = isRunning;
    values.isPaused = isPaused;
    return values;
}

} // namespace

TEST(TimerFaceState, HeightAndClockSizeFollowTheStyle)
{
    const struct {
        TimerStyle style;
        int height;
        int timeSize;
    } cases[] = {
        {TimerStyle::ring, 188, 40},
        {TimerStyle::bar, 128, 52},
        {TimerStyle::minimal, 132, 60},
    };
    for (const auto& c : cases) {
        TimerFaceValues values;
        values.style = c.style;
        // The false argument leaves Reduce Motion off, so only the style affects the result.
        const TimerFaceState state = TimerFaceState::of(values, false);
        EXPECT_EQ(state.height, c.height) << rawValue(c.style).toStdString();
        EXPECT_EQ(state.timeSize, c.timeSize) << rawValue(c.style).toStdString();
    }
}

TEST(TimerFaceState, CaptionOpacityAndAnimationByTimerState)
{
    const struct {
        Phase phase;
        bool running;
        bool paused;
        const char* caption;
        double opacity;
        ProgressAnimation animation;
    } cases[] = {
        {Phase::focus, false, false, "FOCUS", 1.0, ProgressAnimation::spring},
        {Phase::focus, true, false, "FOCUS", 1.0, ProgressAnimation::linear},
        {Phase::focus, false, true, "PAUSED", 0.5, ProgressAnimation::spring},
        {Phase::shortBreak, false, false, "SHORT BREAK", 0.75, ProgressAnimation::spring},
        {Phase::shortBreak, true, false, "SHORT BREAK", 0.75, ProgressAnimation::linear},
        {Phase::longBreak, true, false, "LONG BREAK", 0.75, ProgressAnimation::linear},
        // A paused break says paused, and dims to the paused level rather than the break's.
        {Phase::longBreak, false, true, "PAUSED", 0.5, ProgressAnimation::spring},
    };
    // Each case is checked twice: first as given, then with Reduce Motion on, which must change
    // only the animation.
    for (const auto& c : cases) {
        const TimerFaceState state =
            TimerFaceState::of(valuesFor(c.phase, c.running, c.paused), false);
        EXPECT_EQ(state.caption, QLatin1String(c.caption));
        EXPECT_DOUBLE_EQ(state.arcOpacity, c.opacity) << c.caption;
        EXPECT_EQ(state.progressAnimation, c.animation) << c.caption;

        // Reduce Motion lets progress jump whatever the timer does; nothing else changes.
        const TimerFaceState reduced =
            TimerFaceState::of(valuesFor(c.phase, c.running, c.paused), true);
        EXPECT_EQ(reduced.progressAnimation, ProgressAnimation::none) << c.caption;
        EXPECT_EQ(reduced.caption, state.caption);
        EXPECT_DOUBLE_EQ(reduced.arcOpacity, state.arcOpacity);
    }
}

TEST(TimerFaceState, EditableOnlyWithACallback)
{
    TimerFaceValues values;
    // The default values carry no `onEditMinutes` callback, so the clock is not editable.
    EXPECT_FALSE(TimerFaceState::of(values, false).editable);
    values.onEditMinutes = [](qint64) {};
    EXPECT_TRUE(TimerFaceState::of(values, false).editable);
}

TEST(TimerFaceState, BarFillNeverBelowEightAndHeadNeverBackwards)
{
    const struct {
        double progress;
        double fill;
        double headOffset;
    } cases[] = {
        {0, 0, 0},       {1.0 / 220, 8, 0}, // one point of progress still shows the 8-point minimum
        {0.02, 8, 0},    {0.05, 11, 1},     {0.5, 110, 100},      {1, 220, 210},
        {1.5, 220, 210}, {-0.1, 0, 0},      {std::nan(""), 0, 0},
    };
    // The fill is progress × 220 with a floor of 8 for any positive share: 0.05 gives 11, and 0.02
    // gives 4.4, which rises to 8. The head sits 10 short of the fill's end but never below 0, so
    // 11 gives 1 and 8 gives 0. Shares above 1 clamp to 220 and 210; negative and NaN shares give
    // 0.
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(TimerFaceState::barFillWidth(c.progress), c.fill) << c.progress;
        EXPECT_DOUBLE_EQ(TimerFaceState::barHeadOffset(c.progress), c.headOffset) << c.progress;
    }
    // Only exactly zero hides the head; any positive share shows it.
    EXPECT_FALSE(TimerFaceState::headVisible(0));
    EXPECT_TRUE(TimerFaceState::headVisible(0.001));
}

TEST(TimerFaceState, ArcRunsClockwiseFromTwelveWithTheGradientAtLeastOneDegree)
{
    const struct {
        double progress;
        double arc;
        double gradientEnd;
    } cases[] = {
        {0, 0, 1}, {0.001, 0.36, 1}, {0.25, 90, 90}, {1, 360, 360}, {std::nan(""), 0, 1},
    };
    // The arc is progress × 360, so 0.001 gives 0.36 degrees. The gradient's end is the arc, but
    // at least 1 degree, so at 0 or NaN it still ends at 1.
    for (const auto& c : cases) {
        EXPECT_NEAR(TimerFaceState::arcDegrees(c.progress), c.arc, 1e-9) << c.progress;
        EXPECT_NEAR(TimerFaceState::gradientEndDegrees(c.progress), c.gradientEnd, 1e-9)
            << c.progress;
    }

    // `of` clamps the stored progress itself: NaN becomes 0 and 2 becomes 1.
    TimerFaceValues values;
    values.progress = std::nan("");
    EXPECT_EQ(TimerFaceState::of(values, false).progress, 0);
    values.progress = 2;
    EXPECT_EQ(TimerFaceState::of(values, false).progress, 1);
}
