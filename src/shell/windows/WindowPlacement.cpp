/*
 * Pure geometry for placing the main window. moveClear works in ScreenRect coordinates, while
 * fittedSize and keptInside work on Qt rectangles with y growing downward. None of them keeps any
 * state.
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

    // For example, with a popover from x 1500 to 1800 on a visible area from 0 to 1920, spaceLeft
    // is 1488, so a 900-wide window goes to x 588.
    const double spaceLeft = (popover->minX() - gap) - visible->minX();
    const double spaceRight = visible->maxX() - (popover->maxX() + gap);
    double x = 0;
    if (window.width <= spaceLeft) {
        x = popover->minX() - gap - window.width;
    } else if (window.width <= spaceRight) {
        x = popover->maxX() + gap;
    } else if (spaceRight <= spaceLeft) {
        x = visible->minX() + gap;
    } else {
        x = visible->maxX() - gap - window.width;
    }

    // maxY serves as the top edge here; y is raised to minY when the window would extend past the
    // visible area.
    const double top = std::min(popover->maxY(), visible->maxY());
    const double y = std::max(top - window.height, visible->minY());
    return ScreenRect{x, y, window.width, window.height};
}

QSize fittedSize(const QSize& wanted, const QMargins& frame, const QRect& available)
{
    const int width = available.width() - frame.left() - frame.right();
    const int height = available.height() - frame.top() - frame.bottom();
    // The floor of 1 covers a frame larger than the area, where width or height would be zero or
    // negative.
    return {std::max(1, std::min(wanted.width(), width)),
            std::max(1, std::min(wanted.height(), height))};
}

QRect keptInside(const QRect& frame, const QRect& available)
{
    QRect kept = frame;
    // The right and bottom edges first, then the left and top ones, which win.
    kept.moveRight(std::min(kept.right(), available.right()));
    kept.moveBottom(std::min(kept.bottom(), available.bottom()));
    kept.moveLeft(std::max(kept.left(), available.left()));
    kept.moveTop(std::max(kept.top(), available.top()));
    return kept;
}

} // namespace pendril::WindowPlacement
