/*
 * Checks how each monitor's free area is worked out from what the desktop reserves.
 * withReservations takes the toolkit's screens and the desktop's reservations (a work area, an
 * area per monitor, and bands along edges) and returns the screens with their available rectangles
 * cut to match. splitByMonitors first cuts one joined screen into a screen per monitor.
 * withUntoldRoom shrinks wholly free screens by a margin. Results are compared whole, so the order
 * of the screens matters.
 */
#include "shell/screens/DesktopScreens.h"

#include <gtest/gtest.h>

using namespace pendril;
using Band = DesktopReservations::Band;

namespace {

// Two 1280 x 720 monitors side by side, as the toolkit gives them with several monitors: each
// one's free area is its whole rectangle.
const ScreenArea left{{0, 0, 1280, 720}, {0, 0, 1280, 720}, 1};
const ScreenArea right{{1280, 0, 1280, 720}, {1280, 0, 1280, 720}, 1};

// Copies the screen and replaces only its free area, so each expected value differs from the
// fixture in that one field.
ScreenArea freeOn(ScreenArea screen, const QRect& available)
{
    screen.available = available;
    return screen;
}

} // namespace

TEST(DesktopScreens, EachMonitorGetsTheFreeAreaThatTheDesktopLeavesOnIt)
{
    // Bands are in the desktop's whole coordinates: topAcross spans both monitors' 2560 pixels,
    // while the others lie on one monitor.
    const Band topAcross{Band::Edge::top, QRect(0, 0, 2560, 29)};
    const Band topOnRight{Band::Edge::top, QRect(1280, 0, 1280, 29)};
    // Forty rows at the left monitor's foot leave it 680 of its 720 rows.
    const Band bottomOnLeft{Band::Edge::bottom, QRect(0, 680, 1280, 40)};
    const Band leftDock{Band::Edge::left, QRect(0, 0, 48, 720)};
    const struct {
        const char* what;
        DesktopReservations reserved;
        QList<ScreenArea> screens;
    } cases[] = {
        {"a top panel across both, from the work area",
         {QRect(0, 29, 2560, 691), {}, {}},
         {freeOn(left, {0, 29, 1280, 691}), freeOn(right, {1280, 29, 1280, 691})}},
        {"a top panel across both, from its strut",
         {QRect(0, 29, 2560, 691), {}, {topAcross}},
         {freeOn(left, {0, 29, 1280, 691}), freeOn(right, {1280, 29, 1280, 691})}},
        {"a panel on one monitor leaves the other whole",
         {QRect(0, 29, 2560, 651), {}, {topOnRight, bottomOnLeft}},
         {freeOn(left, {0, 0, 1280, 680}), freeOn(right, {1280, 29, 1280, 691})}},
        {"a dock on the left edge of the left monitor",
         {std::nullopt, {}, {leftDock}},
         {freeOn(left, {48, 0, 1232, 720}), right}},
        {"the window manager's own area for each monitor wins",
         {QRect(0, 32, 2560, 688), {QRect(0, 32, 1280, 688), QRect(1280, 0, 1280, 720)}, {}},
         {freeOn(left, {0, 32, 1280, 688}), right}},
        {"nothing known keeps what the toolkit says", {}, {left, right}},
    };
    // In the third case the bands win over the work area, since one rectangle cannot say that the
    // two monitors lose different rows. In the fifth, the per-monitor areas win over the work
    // area.
    for (const auto& c : cases) {
        EXPECT_EQ(withReservations({left, right}, c.reserved), c.screens) << c.what;
    }
}

TEST(DesktopScreens, AScaledMonitorTakesItsFreeAreaInLogicalPixels)
{
    // The right monitor at two device pixels a logical one: the toolkit keeps its origin and
    // halves its size; the panel's strut is in the X screen's pixels.
    const ScreenArea scaled{{1280, 0, 640, 360}, {1280, 0, 640, 360}, 2};
    // A 58-row strut in device pixels: halved, it takes 29 logical rows off the 360, leaving 331.
    // Its x of 1280 lands on the monitor's kept logical origin.
    const DesktopReservations reserved{
        std::nullopt, {}, {{Band::Edge::top, QRect(1280, 0, 1280, 58)}}};
    const QList<ScreenArea> screens = withReservations({left, scaled}, reserved);
    EXPECT_EQ(screens[0], left);
    EXPECT_EQ(screens[1].available, QRect(1280, 29, 640, 331));
}

TEST(DesktopScreens, AScreenJoinedFromSeveralMonitorsIsSplitIntoThem)
{
    // The X server's one 2560 x 720 screen of two monitors side by side, a panel on the right one.
    const QList<QRect> monitors{QRect(0, 0, 1280, 720), QRect(1280, 0, 1280, 720)};
    const Band topOnRight{Band::Edge::top, QRect(1280, 0, 1280, 29)};
    const ScreenArea joined{{0, 0, 2560, 720}, {0, 0, 2560, 720}, 1};
    // At 2x the toolkit halves the joined screen; a monitor's logical origin is not its own.
    const ScreenArea joinedAt2x{{0, 0, 1280, 360}, {0, 0, 1280, 360}, 2};
    // At 2x the strut's 29 device rows become 14.5 logical rows, taken as 15, which leaves 345.
    // The right monitor's logical x is 640, half of its device x.
    const struct {
        const char* what;
        QList<ScreenArea> screens;
        DesktopReservations reserved;
        QList<ScreenArea> split;
    } cases[] = {
        {"the panel's strut on the right monitor",
         {joined},
         {QRect(0, 29, 2560, 691), {}, {topOnRight}},
         {left, freeOn(right, {1280, 29, 1280, 691})}},
        {"nothing reserved: the screen's own free area, cut",
         {freeOn(joined, {0, 29, 2560, 691})},
         {},
         {freeOn(left, {0, 29, 1280, 691}), freeOn(right, {1280, 29, 1280, 691})}},
        {"at 2x, in logical pixels",
         {joinedAt2x},
         {std::nullopt, {}, {topOnRight}},
         {{{0, 0, 640, 360}, {0, 0, 640, 360}, 2}, {{640, 0, 640, 360}, {640, 15, 640, 345}, 2}}},
        {"a screen for each monitor stays as it is",
         {left, right},
         {{}, {}, {topOnRight}},
         {left, right}},
    };
    // The last case already has a screen per monitor, so nothing is split or cut, even with a band
    // on the right.
    for (const auto& c : cases) {
        EXPECT_EQ(splitByMonitors(c.screens, monitors, c.reserved), c.split) << c.what;
    }
}

TEST(DesktopScreens, OneScreenKeepsItsOwnFreeArea)
{
    const ScreenArea one{{0, 0, 1280, 720}, {0, 28, 1280, 692}, 1};
    // A lone screen keeps the toolkit's free area even though the work area claims the whole
    // screen is free.
    EXPECT_EQ(withReservations({one}, {QRect(0, 0, 1280, 720), {}, {}}), QList<ScreenArea>{one});
}

TEST(DesktopScreens, OnWaylandRoomForUntoldPanelsAndTitleBarsIsKeptWhereTheWholeScreenIsFree)
{
    const QMargins room = untoldWaylandRoom;
    const ScreenArea narrow{{0, 0, 320, 720}, {0, 0, 320, 720}, 1};
    const ScreenArea told{{0, 0, 1280, 720}, {0, 28, 1280, 692}, 1};
    // At 6 by 60, this screen is smaller than the 8 by 80 that the room takes.
    const ScreenArea tiny{{0, 0, 6, 60}, {0, 0, 6, 60}, 1};
    const QList<ScreenArea> screens = withUntoldRoom({narrow, right, told, tiny}, room);
    // From this result the room is 4 pixels at each side and 40 at top and bottom: 320 - 8 = 312
    // and 720 - 80 = 640.
    EXPECT_EQ(screens[0].available, QRect(4, 40, 312, 640));
    EXPECT_EQ(screens[1].available, QRect(1284, 40, 1272, 640));
    EXPECT_EQ(screens[2], told) << "a free area the desktop told is kept";
    EXPECT_EQ(screens[3], tiny) << "a screen smaller than the room keeps its whole rectangle";
}
