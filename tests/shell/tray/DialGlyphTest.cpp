/*
 * Checks the tray's dial picture. rounded snaps the remaining share to one of 120 steps between 0
 * and 1 and keeps the style and drifting flag. image draws a state at a device pixel ratio and
 * hands back a cached picture, so equal rounded states at equal ratios share one cacheKey.
 */
#include "shell/tray/DialGlyph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pendril;
using Style = DialGlyph::State::Style;

TEST(DialGlyph, RoundsTheRemainingShareToTheNearestStep)
{
    const struct {
        double remaining;
        double rounded;
    } cases[] = {
        {0.004, 0},
        {0.995, 119.0 / 120},
        {0.996, 1},
        {0.5 + 0.49 / 120, 0.5},
        {0.5 + 0.5 / 120, 61.0 / 120}, // half a step goes up
        {-0.0, 0},
        {-2, 0},
        {1.5, 1},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        // 0.995 is 119.4 steps and rounds to 119; 0.996 is 119.52 steps and rounds to 120, the
        // whole dial. Values out of range clamp to 0 or 1, and NaN becomes 0.
        const DialGlyph::State state = DialGlyph::rounded({c.remaining, Style::running, true});
        EXPECT_DOUBLE_EQ(state.remaining, c.rounded) << c.remaining;
        // Negative zero comes back as plain zero; the image test below relies on -0 and 0 giving
        // one image.
        EXPECT_FALSE(std::signbit(state.remaining)) << c.remaining;
        EXPECT_EQ(state.style, Style::running);
        EXPECT_TRUE(state.drifting);
    }
}

TEST(DialGlyph, SameStateGivesTheSameImageAndAnotherRatioAnotherImage)
{
    const DialGlyph::State half{0.5, Style::running, false};
    const QImage a = DialGlyph::image(half, 2);
    // At ratio 2 the glyph is 32 device pixels, and at ratio 3 it is 48.
    EXPECT_EQ(a.size(), QSize(32, 32));
    EXPECT_EQ(a.devicePixelRatio(), 2);
    EXPECT_EQ(a.text(QStringLiteral("Description")), QStringLiteral("Pendril"));

    // Within one step, and at a ratio below 2, it is the very same image.
    EXPECT_EQ(DialGlyph::image({0.5 + 0.3 / 120, Style::running, false}, 2).cacheKey(),
              a.cacheKey());
    // A ratio of 1 reuses the ratio-2 drawing.
    EXPECT_EQ(DialGlyph::image(half, 1).cacheKey(), a.cacheKey());
    EXPECT_EQ(DialGlyph::image({-0.0, Style::paused, false}, 2).cacheKey(),
              DialGlyph::image({0.0, Style::paused, false}, 2).cacheKey());

    // A sharper screen gets its own, sharper drawing; other states other images.
    const QImage sharp = DialGlyph::image(half, 3);
    EXPECT_EQ(sharp.size(), QSize(48, 48));
    EXPECT_NE(sharp.cacheKey(), a.cacheKey());
    EXPECT_EQ(DialGlyph::image(half, 3).cacheKey(), sharp.cacheKey());
    // 0.6 of a step past half rounds to the next step, unlike the 0.3 above, so it draws anew;
    // style and drifting each count as well.
    for (const DialGlyph::State other :
         {DialGlyph::State{0.5 + 0.6 / 120, Style::running, false},
          DialGlyph::State{0.5, Style::paused, false}, DialGlyph::State{0.5, Style::onBreak, false},
          DialGlyph::State{0.5, Style::running, true}}) {
        EXPECT_NE(DialGlyph::image(other, 2).cacheKey(), a.cacheKey());
    }
}
