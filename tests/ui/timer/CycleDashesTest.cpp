#include "ui/timer/CycleDashes.h"

#include <QTest>

#include <gtest/gtest.h>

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
    QTest::qWait(5 * CycleDashes::pulseFrameMs);
    const double risen = dashes.pulseOpacity();
    EXPECT_GT(risen, CycleDashesState::pulseLow);
    EXPECT_LE(risen, CycleDashesState::pulseHigh);
}
