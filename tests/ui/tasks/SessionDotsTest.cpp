/*
 * Checks SessionDots, the row of small dots that shows done sessions against the estimate: its
 * tooltip text, the fill rendered in each scheme, and how many dots it draws when the estimate or
 * the width gets large. Each dot is 5 pixels wide with a 3-pixel gap, so n dots need 8n − 3
 * pixels. sizeHint, dotsFitting and shownDots all follow that rule in these expectations.
 */
#include "ui/tasks/SessionDots.h"

#include "ApplicationScheme.h"
#include "WidgetImages.h"
#include "ui/look/Theme.h"

#include <gtest/gtest.h>

#include <limits>

namespace pendril {
namespace {

// The tooltip states done and total exactly as given, even when done exceeds the estimate or the
// total does not fit in 32 bits. It uses the singular only when the total is one.
TEST(SessionDots, TooltipKeepsTheTrueNumbers)
{
    struct Case {
        qint64 done;
        qint64 total;
        const char* text;
    };
    const Case cases[] = {
        {0, 3, "0 of 3 sessions"}, {5, 3, "5 of 3 sessions"},
        {0, 1, "0 of 1 session"},  {1, 1, "1 of 1 session"},
        {2, 4, "2 of 4 sessions"}, {3, 5000000000LL, "3 of 5000000000 sessions"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SessionDots::tooltipFor(c.done, c.total), QString::fromUtf8(c.text));
        SessionDots dots;
        dots.setValues(c.done, c.total);
        EXPECT_EQ(dots.toolTip(), QString::fromUtf8(c.text));
    }
}

// Pixels 2, 10 and 18 are the centres of three dots spaced 8 pixels apart. When more are done than
// estimated, all three fill at alpha 0.8 (204 of 255) in the primary colour and no fourth dot is
// added. One done of three fills the first dot and leaves the others at 0.18.
TEST(SessionDots, FillsFromTheLeftAndAddsNoDotsBeyondTheEstimate)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const test::ApplicationScheme applied(scheme);
        const QColor primary = Theme::color(Theme::Role::primary, scheme);
        SessionDots dots;
        dots.setValues(5, 3);
        dots.resize(dots.sizeHint());
        EXPECT_EQ(dots.size(), QSize(3 * 5 + 2 * 3, 5));
        const QImage full = test::render(dots);
        for (const int x : {2, 10, 18}) {
            EXPECT_NEAR(test::pixel(full, {x, 2}).alphaF(), 0.8, 0.02) << x;
            EXPECT_TRUE(test::near(test::pixel(full, {x, 2}),
                                   QColor(primary.red(), primary.green(), primary.blue(), 204)));
        }
        dots.setValues(1, 3);
        const QImage one = test::render(dots);
        EXPECT_NEAR(test::pixel(one, {2, 2}).alphaF(), 0.8, 0.02);
        EXPECT_NEAR(test::pixel(one, {10, 2}).alphaF(), 0.18, 0.02);
        EXPECT_EQ(test::pixel(one, {6, 2}).alpha(), 0) << "a 3-pixel gap between dots";
    }
}

// A maximal estimate is capped at maxDots. A 30-pixel width fits (30 + 3) / 8 = 4 whole dots, the
// last ending at pixel 28, so pixel 29 stays clear. dotsFitting follows the same rule: 12 pixels
// fit one dot, and 13 fit two.
TEST(SessionDots, AHugeEstimateDrawsOnlyWhatFits)
{
    SessionDots dots;
    dots.setValues(2, std::numeric_limits<qint64>::max());
    EXPECT_EQ(dots.sizeHint().width(), int(SessionDots::maxDots) * 8 - 3);
    dots.resize(dots.sizeHint());
    EXPECT_EQ(dots.shownDots(), SessionDots::maxDots);
    // Squeezed by its row: fewer dots, never one cut in half.
    dots.resize(30, 5);
    EXPECT_EQ(dots.shownDots(), 4);
    const QImage image = test::render(dots);
    EXPECT_EQ(test::pixel(image, {29, 2}).alpha(), 0);

    struct Case {
        int width;
        qint64 dots;
    };
    for (const Case c : {Case{0, 0}, Case{4, 0}, Case{5, 1}, Case{12, 1}, Case{13, 2},
                         Case{10000, SessionDots::maxDots}}) {
        EXPECT_EQ(SessionDots::dotsFitting(c.width), c.dots) << c.width;
    }
}

} // namespace
} // namespace pendril
