#pragma once

#include <QMargins>
#include <QtGlobal>

#include <chrono>
#include <optional>

namespace pendril {

// EWMH window states for the application's own windows on an X11 desktop.
namespace X11WindowState {

// Marks a window that is not mapped yet as one that taskbars and pagers leave out
// (_NET_WM_STATE_SKIP_TASKBAR, _NET_WM_STATE_SKIP_PAGER), keeping the states it has. The window
// manager drops the states when the window is hidden, so this goes before every show. Does
// nothing off X11.
void skipTaskbarAndPager(quintptr window);

// The frame the window manager will put around a window that is not mapped yet, in the X
// screen's pixels (left, top, right, bottom): asked for with _NET_REQUEST_FRAME_EXTENTS, and
// waited for at most `wait`. None off X11, where the window manager does not offer the request,
// or when it does not answer in time.
std::optional<QMargins> frameExtents(quintptr window, std::chrono::milliseconds wait);

} // namespace X11WindowState
} // namespace pendril
