#pragma once

#include "shell/screens/ScreenRect.h"

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

#include <optional>

namespace pendril {

// Moves the main window out from under the open popover panel, and keeps windows within the
// screen's free area.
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

// The rules below are in Qt's frame (y growing downward). `frame` is what the window manager adds
// around a window's content; `available` the screen less the desktop's panels.

// The content size for a window that asks for `wanted`: `wanted` where its frame fits in
// `available`, else in each direction as much as fits (never less than a pixel).
QSize fittedSize(const QSize& wanted, const QMargins& frame, const QRect& available);

// A window's frame moved as little as it takes to lie in `available`; a frame larger than the
// area lines up with its top-left corner, so the title bar stays reachable.
QRect keptInside(const QRect& frame, const QRect& available);

} // namespace WindowPlacement
} // namespace pendril
