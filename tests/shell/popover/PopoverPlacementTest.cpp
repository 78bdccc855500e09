#include "shell/popover/PopoverPlacement.h"

#include <gtest/gtest.h>

using namespace pendril;

TEST(PopoverPlacement, CentresUnderTheAnchorAndClampsRightEdgeLast)
{
    const ScreenRect visible{0, 0, 1440, 875};
    const struct {
        double anchorMidX;
        double width;
        double x;
    } cases[] = {
        {1000, 340, 830},
        // 170 - 340 < 8: the left margin holds.
        {100, 340, 8},
        // 1430 - 170 would overhang: 1440 - 340 - 8.
        {1430, 340, 1092},
        // Wider than the visible area: the right clamp wins over the left one.
        {720, 1500, -68},
    };
    for (const auto& c : cases) {
        const ScreenRect anchor{c.anchorMidX - 10, 875, 20, 24};
        const QPointF origin = PopoverPlacement::origin(anchor, {c.width, 520}, visible);
        EXPECT_EQ(origin.x(), c.x) << c.anchorMidX << " " << c.width;
        EXPECT_EQ(origin.y(), 875 - 520 - 6);
    }
}

TEST(PopoverPlacement, RoundsHalvesAwayFromZero)
{
    const ScreenRect wide{-1000, -1000, 3000, 3000};
    const struct {
        double anchorMidX;
        double anchorBottom;
        double x;
        double y;
    } cases[] = {
        {1000.5, 875, 831, 349},
        {169.5, 875, -1, 349},
        {1000, 526.5, 830, 1},
        {1000, 525.5, 830, -1},
    };
    for (const auto& c : cases) {
        const ScreenRect anchor{c.anchorMidX - 10, c.anchorBottom, 20, 24};
        const QPointF origin = PopoverPlacement::origin(anchor, {340, 520}, wide);
        EXPECT_EQ(origin, QPointF(c.x, c.y)) << c.anchorMidX << " " << c.anchorBottom;
    }
}

TEST(PopoverPlacement, OpensBelowATopTrayAndAboveABottomTray)
{
    const QRect screen(0, 0, 1440, 900);
    const QSize panel(340, 520);

    // Tray in a panel along the top: the popover hangs from the panel's edge.
    EXPECT_EQ(PopoverPlacement::topLeft({990, 0, 20, 24}, panel, {0, 24, 1440, 876}, screen),
              QPoint(830, 24));
    // Tray in a panel along the bottom: it stands on the panel's edge.
    EXPECT_EQ(PopoverPlacement::topLeft({990, 876, 20, 24}, panel, {0, 0, 1440, 876}, screen),
              QPoint(830, 876 - 520));
    // No panel reserves the edge (a tray that floats): 6 under or over the icon.
    EXPECT_EQ(PopoverPlacement::topLeft({990, 0, 20, 24}, panel, {0, 0, 1440, 900}, screen),
              QPoint(830, 30));
    EXPECT_EQ(PopoverPlacement::topLeft({990, 876, 20, 24}, panel, {0, 0, 1440, 900}, screen),
              QPoint(830, 876 - 6 - 520));
    // A second screen to the right, tray at its top: coordinates stay global.
    EXPECT_EQ(PopoverPlacement::topLeft({2430, 0, 20, 24}, panel, {1440, 24, 1440, 876},
                                        {1440, 0, 1440, 900}),
              QPoint(2270, 24));
}

TEST(PopoverPlacement, APanelTallerThanTheRoomUnderTheIconNeverCoversIt)
{
    const QRect screen(0, 0, 1280, 720);
    struct Case {
        const char* what;
        QRect anchor;
        QRect available;
        int limit;
        int top; // where a panel of that height starts
    };
    const Case cases[] = {
        {"a top panel that reserves its edge", {1256, 0, 24, 28}, {0, 28, 1280, 692}, 686, 28},
        {"a top panel that reserves nothing", {1256, 0, 24, 28}, {0, 0, 1280, 720}, 686, 34},
        {"a bottom panel that reserves nothing", {1256, 692, 24, 28}, {0, 0, 1280, 720}, 686, 0},
        {"a bottom panel that reserves its edge", {1256, 692, 24, 28}, {0, 0, 1280, 692}, 686, 6},
    };
    for (const Case& c : cases) {
        const int limit = PopoverPlacement::heightLimit(c.anchor, c.available, screen);
        EXPECT_EQ(limit, c.limit) << c.what;
        const QRect panel(PopoverPlacement::topLeft(c.anchor, {348, limit}, c.available, screen),
                          QSize(348, limit));
        EXPECT_EQ(panel.top(), c.top) << c.what;
        EXPECT_FALSE(panel.intersects(c.anchor)) << c.what;
        EXPECT_TRUE(c.available.contains(panel)) << c.what;
    }
}

TEST(PopoverPlacement, StaysInsideTheAvailableAreaVertically)
{
    const QRect screen(0, 0, 1440, 900);
    // Taller than the room below a top tray: pulled up, but never above the available area.
    EXPECT_EQ(
        PopoverPlacement::topLeft({990, 0, 20, 24}, {340, 1000}, {0, 24, 1440, 876}, screen).y(),
        24);
    EXPECT_EQ(
        PopoverPlacement::topLeft({990, 24, 20, 24}, {340, 874}, {0, 0, 1440, 900}, screen).y(),
        900 - 874);
    // A pointer anchor near the bottom of a screen without a bottom panel.
    EXPECT_EQ(
        PopoverPlacement::topLeft({700, 890, 1, 1}, {340, 520}, {0, 24, 1440, 876}, screen).y(),
        890 - 6 - 520);
}
