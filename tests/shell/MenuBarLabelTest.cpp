/*
 * Tests that turn timer inputs (phase, status, remaining and total seconds, display setting,
 * drifting flag) into the status item's picture and title, its spoken label, and the dial image.
 * MenuBarLabel::content asks a DialGlyph for the image, so the equality checks also test that the
 * glyph hands back shared image data for states that round to the same dial step.
 */
#include "shell/MenuBarLabel.h"

#include <gtest/gtest.h>

using namespace pendril;
using MenuBarLabel::Inputs;
using Status = MenuBarLabel::Inputs::Status;

namespace {

// A focus phase of 1500 s, running and not drifting; the default of 1499 s left is expected to
// read 24:59.
Inputs running(MenuBarDisplay display, double remaining = 1499)
{
    return {Phase::focus, Status::running, remaining, 1500, display, false};
}

} // namespace

TEST(MenuBarLabel, ContentFollowsTheDisplaySettingExceptWhenIdle)
{
    DialGlyph glyph(1);
    // An idle timer shows an image and no title even under timeOnly; only running cases follow the
    // display setting.
    const struct {
        Inputs inputs;
        bool image;
        std::optional<QString> title;
    } cases[] = {
        {{Phase::focus, Status::idle, 1500, 1500, MenuBarDisplay::timeOnly, false}, true, {}},
        {{Phase::focus, Status::idle, 1500, 1500, MenuBarDisplay::iconAndTime, false}, true, {}},
        {running(MenuBarDisplay::iconAndTime), true, QStringLiteral("24:59")},
        {running(MenuBarDisplay::iconOnly), true, {}},
        {running(MenuBarDisplay::timeOnly), false, QStringLiteral("24:59")},
    };
    for (const auto& c : cases) {
        const MenuBarLabel::Content content = MenuBarLabel::content(c.inputs, glyph);
        EXPECT_EQ(content.image.has_value(), c.image) << int(c.inputs.display);
        EXPECT_EQ(content.title, c.title) << int(c.inputs.display);
    }
}

TEST(MenuBarLabel, AccessibilityLabelNamesPhaseTimeAndState)
{
    const struct {
        Inputs inputs;
        const char* label;
    } cases[] = {
        {{Phase::focus, Status::idle, 1500, 1500, MenuBarDisplay::iconAndTime, false}, "Pendril"},
        {running(MenuBarDisplay::iconOnly), "Pendril, Focus, 24:59 remaining"},
        {{Phase::shortBreak, Status::paused, 200.5, 300, MenuBarDisplay::iconAndTime, false},
         "Pendril, Short Break, 3:21 paused"},
        {{Phase::longBreak, Status::running, 0, 900, MenuBarDisplay::timeOnly, true},
         "Pendril, Long Break, 0:00 remaining"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MenuBarLabel::accessibilityLabel(c.inputs), QLatin1String(c.label));
    }
}

TEST(MenuBarLabel, EqualStatesShareOneImageSoContentComparesEqual)
{
    DialGlyph glyph(1);
    // 1499 s and 1496 s of 1500 lie within one 1/120 step of the dial.
    const auto a = MenuBarLabel::content(running(MenuBarDisplay::iconOnly, 1499), glyph);
    const auto b = MenuBarLabel::content(running(MenuBarDisplay::iconOnly, 1496), glyph);
    EXPECT_EQ(a, b);
    // Equal cache keys mean the two contents share one image's data, not merely equal pixels; the
    // copy below has the same pixels but compares unequal.
    EXPECT_EQ(a.image->cacheKey(), b.image->cacheKey());

    // The next step, a pause or a drift is a different image.
    const auto later = MenuBarLabel::content(running(MenuBarDisplay::iconOnly, 1480), glyph);
    Inputs paused = running(MenuBarDisplay::iconOnly, 1499);
    paused.status = Status::paused;
    Inputs drifting = running(MenuBarDisplay::iconOnly, 1499);
    drifting.drifting = true;
    // Taking the fraction as remaining over total: 1480 of 1500 is 118.4 of 120 steps and rounds
    // to 118, while 1499 (119.92) and 1496 (119.68) both round to 120.
    EXPECT_NE(a, later);
    EXPECT_NE(a, MenuBarLabel::content(paused, glyph));
    EXPECT_NE(a, MenuBarLabel::content(drifting, glyph));

    // Same image, other title; and an image that is equal in pixels but another object.
    EXPECT_NE(a, (MenuBarLabel::Content{a.image, QStringLiteral("24:59")}));
    EXPECT_NE(a, (MenuBarLabel::Content{a.image->copy(), std::nullopt}));
    EXPECT_EQ((MenuBarLabel::Content{std::nullopt, QStringLiteral("1:00")}),
              (MenuBarLabel::Content{std::nullopt, QStringLiteral("1:00")}));
}

TEST(DialGlyph, DrawsSixteenPointsAtLeastTwiceOverAndStepsTheFraction)
{
    DialGlyph glyph(1);
    const QImage half = glyph.image({0.5, DialGlyph::Style::running, false});
    // A scale of 1 still yields 32 pixels at ratio 2 (16 points); a scale of 3 yields 48 pixels,
    // 16 points at ratio 3.
    EXPECT_EQ(half.size(), QSize(32, 32));
    EXPECT_EQ(half.devicePixelRatio(), 2);
    EXPECT_EQ(DialGlyph(3).image({0.5, DialGlyph::Style::running, false}).size(), QSize(48, 48));

    // Half a step either side of 0.5 rounds to it; out-of-range and NaN fractions are clamped.
    EXPECT_EQ(glyph.image({0.5 + 0.4 / 120, DialGlyph::Style::running, false}).cacheKey(),
              half.cacheKey());
    EXPECT_NE(glyph.image({0.5 + 0.6 / 120, DialGlyph::Style::running, false}).cacheKey(),
              half.cacheKey());
    const QImage empty = glyph.image({0, DialGlyph::Style::running, false});
    // Negative and NaN fractions land on the same cached image as a fraction of 0.
    EXPECT_EQ(glyph.image({-2, DialGlyph::Style::running, false}).cacheKey(), empty.cacheKey());
    EXPECT_EQ(glyph.image({std::nan(""), DialGlyph::Style::running, false}).cacheKey(),
              empty.cacheKey());

    // The remaining share is drawn clockwise from twelve: at half, the right half is filled.
    EXPECT_GT(qAlpha(half.pixel(22, 16)), 200);
    // Both pixels lie on row 16, the dial's centre line: x 22 is right of centre and filled, x 10
    // is left and clear.
    EXPECT_EQ(qAlpha(half.pixel(10, 16)), 0);
}
