#include "shell/popover/PopoverAnchor.h"

#include <gtest/gtest.h>

using namespace pendril;

namespace {

// 1280 x 720 with a 28-pixel panel along the top.
const ScreenArea topPanel{{0, 0, 1280, 720}, {0, 28, 1280, 692}, 1};
// The same screen at twice the pixels: 640 x 360 logical.
const ScreenArea scaled{{0, 0, 640, 360}, {0, 14, 640, 346}, 2};
// A second screen to the right of the first, its panel along the bottom.
const ScreenArea bottomPanel{{1280, 0, 1024, 768}, {1280, 0, 1024, 740}, 1};

QRect point(int x, int y)
{
    return {x, y, 1, 1};
}

} // namespace

TEST(PopoverAnchor, TrustsAPlausibleHostPointElseThePointerElseThePanelCorner)
{
    const QList<ScreenArea> two{topPanel, bottomPanel};
    const struct {
        const char* what;
        std::optional<TrayAnchor> tray;
        std::optional<QPoint> pointer;
        QList<ScreenArea> screens;
        QRect anchor;
        ScreenArea screen;
    } cases[] = {
        {"host point", TrayAnchor{point(1200, 14), true}, QPoint(5, 5), two, point(1200, 14),
         topPanel},
        {"host point on the second screen", TrayAnchor{point(2200, 760), true}, std::nullopt, two,
         point(2200, 760), bottomPanel},
        {"x of 0 (MATE's notification area)", TrayAnchor{point(0, 24), true}, QPoint(1190, 12), two,
         point(1190, 12), topPanel},
        {"the origin (a keyboard activation)", TrayAnchor{point(0, 0), true}, QPoint(1190, 12), two,
         point(1190, 12), topPanel},
        {"off every screen", TrayAnchor{point(4000, 12), true}, QPoint(1190, 12), two,
         point(1190, 12), topPanel},
        {"an icon's geometry is logical",
         TrayAnchor{{1240, 0, 24, 24}, false},
         QPoint(5, 5),
         two,
         {1240, 0, 24, 24},
         topPanel},
        {"an icon at the screen's corner",
         TrayAnchor{{0, 0, 24, 24}, false},
         QPoint(600, 600),
         two,
         {0, 0, 24, 24},
         topPanel},
        {"no point: the pointer", std::nullopt, QPoint(2000, 750), two, point(2000, 750),
         bottomPanel},
        {"nothing: the top panel's corner", std::nullopt, std::nullopt, two, point(1279, 28),
         topPanel},
        {"nothing: the bottom panel's corner",
         std::nullopt,
         QPoint(-50, -50),
         {bottomPanel},
         point(2303, 739),
         bottomPanel},
        {"no screen at all", std::nullopt, std::nullopt, {}, point(0, 0), ScreenArea{}},
    };
    for (const auto& c : cases) {
        const PopoverAnchor::Resolved resolved =
            PopoverAnchor::resolve(c.tray, c.pointer, c.screens);
        EXPECT_EQ(resolved.anchor, c.anchor) << c.what;
        EXPECT_EQ(resolved.screen, c.screen) << c.what;
    }
}

TEST(PopoverAnchor, AHostPointInDevicePixelsIsScaledDownOnAScaledScreen)
{
    // The host's (1240, 20) on a screen at 2x is the logical (620, 10).
    EXPECT_EQ(
        PopoverAnchor::resolve(TrayAnchor{point(1240, 20), true}, std::nullopt, {scaled}).anchor,
        point(620, 10));
    // A host scaled by its toolkit sends its logical pixels, ours too: the pointer on the item
    // tells which reading is meant.
    EXPECT_EQ(
        PopoverAnchor::resolve(TrayAnchor{point(620, 10), true}, QPoint(618, 12), {scaled}).anchor,
        point(620, 10));
    EXPECT_EQ(
        PopoverAnchor::resolve(TrayAnchor{point(620, 10), true}, QPoint(312, 6), {scaled}).anchor,
        point(310, 5));
    // Past the logical screen a point can only be in device pixels.
    EXPECT_EQ(
        PopoverAnchor::resolve(TrayAnchor{point(1240, 20), true}, QPoint(5, 5), {scaled}).anchor,
        point(620, 10));
    // Beyond the device width of the screen (1280 pixels) it lies on no screen.
    EXPECT_EQ(PopoverAnchor::toLogical({1279, 719}, {scaled}), QPoint(639, 359));
    EXPECT_EQ(PopoverAnchor::toLogical({1280, 10}, {scaled}), std::nullopt);
    // A scaled screen keeps its origin: only the distance from it is scaled.
    const ScreenArea right{{1280, 0, 640, 360}, {1280, 0, 640, 360}, 2};
    EXPECT_EQ(PopoverAnchor::toLogical({1280 + 100, 40}, {topPanel, right}), QPoint(1330, 20));
}
