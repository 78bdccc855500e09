#pragma once

#include "shell/ScreenRect.h"

#include <QList>

#include <optional>

namespace pendril {

// Moves the main window out from under the open popover panel.
namespace WindowPlacement {

// Between the window and the popover, and between the window and the screen's edges.
inline constexpr double gap = 12;

struct Screen {
    ScreenRect frame;
    // The frame less the desktop's panels.
    ScreenRect visible;

    friend bool operator==(const Screen&, const Screen&) = default;
};

// The window's new frame (same size), or none when it stays where it is: no popover, no
// overlap, or no screen to place it on. Left of the popover is preferred; with room on neither
// side the window goes 12 points inside the roomier edge (a tie goes left). Its top lines up
// with the popover's (never above the visible area) and it never hangs below the visible area.
// `screens` are in the system's order; `mainScreen` is used when none holds the popover.
std::optional<ScreenRect> moveClear(const std::optional<ScreenRect>& popover,
                                    const ScreenRect& window, const QList<Screen>& screens,
                                    const std::optional<Screen>& mainScreen);

} // namespace WindowPlacement
} // namespace pendril
