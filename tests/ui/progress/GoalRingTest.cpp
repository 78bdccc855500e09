/*
 * Tests the daily goal ring. It checks the fraction of today's minutes against the goal, capped at
 * 1, along with the goal label and a tooltip that spells out hours and minutes. It then renders
 * the ring in the light scheme to check that the stroke fits inside the widget and that the arc
 * starts at twelve o'clock and runs clockwise.
 */
#include "ui/progress/GoalRing.h"

#include "ApplicationScheme.h"
#include "WidgetImages.h"
#include "ui/look/Theme.h"

#include <gtest/gtest.h>

using namespace pendril;

TEST(GoalRing, FractionTextsAndTooltip)
{
    // 35 of 50 gives 0.7, and 75 of 50 is capped at 1. The tooltip writes 75 minutes as 1h 15m and
    // 120 as 2h. With a goal of 0, 1 minute fills the ring and 0 minutes leaves it empty.
    const struct {
        qint64 minutes;
        qint64 goal;
        double fraction;
        const char* goalText;
        const char* tooltip;
    } cases[] = {
        {0, 50, 0, "/50m", "Today: 0m of your 50m goal"},
        {35, 50, 0.7, "/50m", "Today: 35m of your 50m goal"},
        {75, 50, 1, "/50m", "Today: 1h 15m of your 50m goal"},
        {90, 120, 0.75, "/120m", "Today: 1h 30m of your 2h goal"},
        {600, 600, 1, "/600m", "Today: 10h of your 10h goal"},
        // A goal below 1 counts as 1.
        {1, 0, 1, "/0m", "Today: 1m of your 0m goal"},
        {0, 0, 0, "/0m", "Today: 0m of your 0m goal"},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(GoalRing::fraction(c.minutes, c.goal), c.fraction) << c.minutes;
        EXPECT_EQ(GoalRing::goalText(c.goal), c.goalText);
        GoalRing ring;
        ring.setValues(c.minutes, c.goal);
        EXPECT_EQ(ring.toolTip(), c.tooltip);
        EXPECT_DOUBLE_EQ(ring.shownFraction(), c.fraction);
    }
}

TEST(GoalRing, LeavesRoomForTheStrokeAndDrawsTheArcFromTwelve)
{
    test::ApplicationScheme light(ColorScheme::light);
    GoalRing ring;
    // At its size hint, so the containment check tests the widget's own preferred geometry.
    ring.resize(ring.sizeHint());
    // The stroke's outer half stays inside the widget.
    const QRectF outer =
        ring.ringRect().adjusted(-GoalRing::lineWidth / 2, -GoalRing::lineWidth / 2,
                                 GoalRing::lineWidth / 2, GoalRing::lineWidth / 2);
    EXPECT_TRUE(QRectF(ring.rect()).contains(outer));
    // Points on the ring's centre line, at the top centre and at the left middle.
    const QPoint twelve(int(ring.ringRect().center().x()), int(ring.ringRect().top()));
    const QPoint nine(int(ring.ringRect().left()), int(ring.ringRect().center().y()));

    ring.setValues(0, 50);
    QImage image = test::render(ring);
    // With 0 minutes, low alpha at twelve means only the faint track is drawn there.
    EXPECT_LT(test::pixel(image, twelve).alphaF(), 0.2) << "track only";
    // 60 %, clockwise: twelve and three o'clock are covered, nine o'clock is not.
    const QPoint three(int(ring.ringRect().right()), int(ring.ringRect().center().y()));
    // 30 of 50 is 60%, which passes three o'clock at 25% but stops short of nine o'clock at 75%.
    ring.setValues(30, 50);
    image = test::render(ring);
    EXPECT_GT(test::pixel(image, twelve).alphaF(), 0.8);
    EXPECT_GT(test::pixel(image, three).alphaF(), 0.8);
    EXPECT_LT(test::pixel(image, nine).alphaF(), 0.2);
}
