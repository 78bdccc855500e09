/*
 * Table-driven checks of three placement functions: moveClear, which moves a window out from under
 * a popover on the screen that holds it; fittedSize, which shrinks a wanted size so that it and
 * its frame fit an area; and keptInside, which shifts a frame into a free area. The ScreenRect and
 * Screen cases use upward y, so a rectangle's top is its y plus its height; the QRect cases use
 * Qt's downward y. Each case carries its description, which is printed when it fails.
 */
#include "shell/windows/WindowPlacement.h"

#include <gtest/gtest.h>

using namespace pendril;
using WindowPlacement::moveClear;
using WindowPlacement::Screen;

namespace {

// A 1440 x 900 screen with a 25-point bar along its top, y growing upward.
const Screen laptop{{0, 0, 1440, 900}, {0, 0, 1440, 875}};

} // namespace

// The first case worked through: left of the popover there are 1000 points, enough for 820 plus
// the 12 gap, so x = 1000 - 12 - 820 = 168. The popover's top is 349 + 520 = 869, so y = 869 - 560
// = 309. In the tie the popover spans 550 to 890, leaving 550 on each side.
TEST(WindowPlacement, MovesBesideThePopoverPreferringTheLeft)
{
    const struct {
        const char* what;
        ScreenRect popover;
        ScreenRect window;
        ScreenRect expected;
    } cases[] = {
        {"room on the left: 12 left of the popover, tops aligned",
         {1000, 349, 340, 520},
         {900, 100, 820, 560},
         {1000 - 12 - 820, 869 - 560, 820, 560}},
        {"room only on the right: 12 right of it",
         {100, 349, 340, 520},
         {200, 100, 820, 560},
         {452, 869 - 560, 820, 560}},
        {"room on neither side, more on the right: 12 inside the right edge",
         {400, 349, 340, 520},
         {300, 100, 900, 560},
         {1440 - 12 - 900, 309, 900, 560}},
        {"room on neither side, more on the left: 12 inside the left edge",
         {700, 349, 340, 520},
         {600, 100, 900, 560},
         {12, 309, 900, 560}},
        {"a tie goes to the left edge",
         {550, 349, 340, 520},
         {500, 100, 900, 560},
         {12, 309, 900, 560}},
        {"taller than the room under the popover: raised onto the visible bottom",
         {1000, 349, 340, 520},
         {900, 100, 820, 880},
         {168, 0, 820, 880}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(moveClear(c.popover, c.window, {laptop}, laptop), c.expected) << c.what;
    }
}

TEST(WindowPlacement, TopNeverAboveTheVisibleArea)
{
    // A popover reaching into the top bar: the window's top stops at the visible top.
    const auto moved =
        moveClear(ScreenRect{1000, 400, 340, 520}, {900, 100, 820, 560}, {laptop}, laptop);
    // moveClear returns an optional, and stopping here keeps the next line from reading an empty
    // one.
    ASSERT_TRUE(moved);
    // The popover's top, 400 + 520 = 920, lies above the visible top of 875, so the window's top
    // is held at 875, which gives y = 315.
    EXPECT_EQ(moved->maxY(), 875);
}

TEST(WindowPlacement, LeavesTheWindowAloneWithoutOverlapOrScreen)
{
    const ScreenRect popover{1000, 349, 340, 520};
    // Without a popover there is nothing to clear, so the window is not moved.
    EXPECT_EQ(moveClear(std::nullopt, {900, 100, 820, 560}, {laptop}, laptop), std::nullopt);
    // Touching edges do not overlap.
    EXPECT_EQ(moveClear(popover, {180, 100, 820, 560}, {laptop}, laptop), std::nullopt);
    // With no screens and no main screen there is no area to place in, so the window is not moved
    // either.
    EXPECT_EQ(moveClear(popover, {900, 100, 820, 560}, {}, std::nullopt), std::nullopt);
}

TEST(WindowPlacement, UsesTheScreenHoldingThePopoverElseTheMainScreen)
{
    const Screen right{{1440, 0, 1920, 1080}, {1440, 0, 1920, 1050}};
    const ScreenRect popover{2000, 500, 340, 520};
    // The popover spans x 2000 to 2340, and its top is 500 + 520 = 1020. Going right therefore
    // gives x = 2340 + 12 = 2352 and y = 1020 - 560 = 460.
    const ScreenRect window{1900, 300, 820, 560};
    // On the right screen there is no room left of the popover (548 < 820): it goes right.
    EXPECT_EQ(moveClear(popover, window, {laptop, right}, laptop),
              (ScreenRect{2352, 460, 820, 560}));
    // No screen holds it: the main screen's visible area decides, and its top stops at 875.
    EXPECT_EQ(moveClear(popover, window, {}, laptop), (ScreenRect{1168, 315, 820, 560}));
}

// The frame adds 2 across and 27 down. So 653 is 680 - 27, 638 is 640 - 2, and 346 is 373 - 27. In
// the second case 660 + 27 = 687 fits within 692, so the height is kept. The last case shows that
// a size never drops below 1 x 1.
TEST(WindowPlacement, AWindowGetsSmallerOnlyWhereItsFrameWouldNotFit)
{
    // A title bar of 27 and borders of 1 (top 22 plus a bottom edge of 5, as a common frame).
    const QMargins frame(1, 22, 1, 5);
    const struct {
        const char* what;
        QSize wanted;
        QRect available;
        QSize fitted;
    } cases[] = {
        {"1440 x 900 less a panel: as asked", {900, 660}, {0, 24, 1440, 876}, {900, 660}},
        {"1280 x 720 less a 28 panel: 660 and the frame fit in 692", {900, 660},
         {0, 28, 1280, 692}, {900, 660}},
        {"1280 x 720 less a 40 panel: shorter", {900, 660}, {0, 40, 1280, 680}, {900, 653}},
        {"640 x 400 (1280 x 800 at 2x) less a panel", {900, 660}, {0, 27, 640, 373}, {638, 346}},
        {"the fallback window on a 720 screen", {348, 716}, {0, 28, 1280, 692}, {348, 665}},
        {"no room at all: a pixel", {900, 660}, {0, 0, 1, 10}, {1, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowPlacement::fittedSize(c.wanted, frame, c.available), c.fitted) << c.what;
    }
}

TEST(WindowPlacement, AFrameIsMovedIntoTheFreeAreaTopLeftFirst)
{
    // The free area's bottom is 28 + 692 = 720. A frame at 44 with height 687 reaches 731, 11
    // below that bottom, so it rises to 33. A frame past the right edge goes to x = 1280 - 400 =
    // 880. A frame larger than the area gets the area's top-left corner, 0 and 28.
    const QRect free(0, 28, 1280, 692);
    const struct {
        const char* what;
        QRect frame;
        QRect kept;
    } cases[] = {
        {"inside: stays", {100, 30, 902, 687}, {100, 30, 902, 687}},
        {"hangs 11 below the bottom: raised", {190, 44, 902, 687}, {190, 33, 902, 687}},
        {"over the panel: lowered under it", {190, 0, 902, 600}, {190, 28, 902, 600}},
        {"past the right edge: moved left", {1000, 100, 400, 300}, {880, 100, 400, 300}},
        {"left of the screen: moved right", {-50, 100, 400, 300}, {0, 100, 400, 300}},
        {"larger than the area: its top-left corner", {-10, 0, 1400, 800}, {0, 28, 1400, 800}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowPlacement::keptInside(c.frame, free), c.kept) << c.what;
    }
}
