#include "ui/timer/CycleDashes.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cmath>

using namespace pendril;

TEST(CycleDashes, PulsesOnlyWhileShownAndRunningFocus)
{
    CycleDashes dashes;
    dashes.setValues(Phase::focus, 1, 4, true, false);
    EXPECT_FALSE(dashes.isPulsing()); // not shown: nothing wakes
    dashes.show();
    EXPECT_TRUE(dashes.isPulsing());
    EXPECT_EQ(dashes.toolTip(), "Session 1 of 4 before a long break");

    dashes.setValues(Phase::focus, 1, 4, false, false); // paused
    EXPECT_FALSE(dashes.isPulsing());
    dashes.setValues(Phase::focus, 1, 4, true, true); // Reduce Motion
    EXPECT_FALSE(dashes.isPulsing());
    dashes.setValues(Phase::focus, 1, 4, true, false);
    EXPECT_TRUE(dashes.isPulsing());
    dashes.hide();
    EXPECT_FALSE(dashes.isPulsing());
}

TEST(CycleDashes, ThePulseStartsLowAndRisesOnItsOwnFrames)
{
    CycleDashes dashes;
    dashes.setValues(Phase::focus, 1, 4, true, false);
    dashes.show();
    EXPECT_NEAR(dashes.pulseOpacity(), CycleDashesState::pulseLow, 0.02);
    // Its first step comes on a timer of its own, however late a busy machine runs it.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return dashes.pulseOpacity() > CycleDashesState::pulseLow; }, 10000));
    const double risen = dashes.pulseOpacity();
    EXPECT_LE(risen, CycleDashesState::pulseHigh);
}

TEST(CycleDashes, ThePulseIsDrawnInStepsEachARepaintAtTheMomentItChanges)
{
    const qint64 swing = CycleDashesState::pulseSwingMs;
    const struct {
        qint64 ms;
        double opacity;
    } ends[] = {
        {0, CycleDashesState::pulseLow},
        {swing, CycleDashesState::pulseHigh},
        {2 * swing, CycleDashesState::pulseLow},
        {3 * swing, CycleDashesState::pulseHigh},
    };
    for (const auto& end : ends) {
        EXPECT_DOUBLE_EQ(CycleDashes::pulseOpacityAt(end.ms), end.opacity) << end.ms;
    }

    // Over a loop, up and down: each step is one repaint, the opacity holds between two, and
    // every step moves it by one step's share of the swing, up first and then down.
    const double share =
        (CycleDashesState::pulseHigh - CycleDashesState::pulseLow) / CycleDashes::pulseSteps;
    int frames = 0;
    for (qint64 at = 0; at < 2 * swing;) {
        const qint64 next = CycleDashes::nextPulseStepAt(at);
        ASSERT_GT(next, at);
        EXPECT_DOUBLE_EQ(CycleDashes::pulseOpacityAt(next - 1), CycleDashes::pulseOpacityAt(at));
        if (next < 2 * swing) {
            const double step = CycleDashes::pulseOpacityAt(next) - CycleDashes::pulseOpacityAt(at);
            EXPECT_NEAR(std::abs(step), share, 1e-9) << next;
            EXPECT_EQ(step > 0, next < swing) << next;
            ++frames;
        }
        at = next;
    }
    EXPECT_EQ(frames, 2 * CycleDashes::pulseSteps);
}
