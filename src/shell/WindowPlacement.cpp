/*
 * Places the main window beside the popover when the two overlap. It works on the first screen
 * whose frame meets the popover, or else on the main screen.
 */
#include "WindowPlacement.h"

#include <algorithm>

namespace pendril::WindowPlacement {

std::optional<ScreenRect> moveClear(const std::optional<ScreenRect>& popover,
                                    const ScreenRect& window, const QList<Screen>& screens,
                                    const std::optional<Screen>& mainScreen)
{
    if (!popover || !window.intersects(*popover)) {
        return std::nullopt;
    }
    const auto holder = std::find_if(screens.begin(), screens.end(), [&](const Screen& screen) {
        return screen.frame.intersects(*popover);
    });
    std::optional<ScreenRect> visible;
    if (holder != screens.end()) {
        visible = holder->visible;
    } else if (mainScreen) {
        visible = mainScreen->visible;
    } else {
        return std::nullopt;
    }

    // For a visible area of 0..1920, a popover at 1500..1800 and a window 800 wide, spaceLeft is
    // 1488, so the window fits on the left and x = 1500 − 12 − 800 = 688.
    const double spaceLeft = (popover->minX() - gap) - visible->minX();
    const double spaceRight = visible->maxX() - (popover->maxX() + gap);
    double x = 0;
    if (window.width <= spaceLeft) {
        x = popover->minX() - gap - window.width;
    } else if (window.width <= spaceRight) {
        x = popover->maxX() + gap;
    } else if (spaceRight <= spaceLeft) {
        // Because the comparison is <=, equal room on both sides picks the left edge.
        x = visible->minX() + gap;
    } else {
        x = visible->maxX() - gap - window.width;
    }

    const double top = std::min(popover->maxY(), visible->maxY());
    // The window's top is the popover's top, capped at the visible top. If that would put its
    // bottom below the visible area, it is raised to the visible minimum.
    const double y = std::max(top - window.height, visible->minY());
    return ScreenRect{x, y, window.width, window.height};
}

} // namespace pendril::WindowPlacement
