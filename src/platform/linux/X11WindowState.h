#pragma once

#include <QtGlobal>

namespace pendril {

// EWMH window states for the application's own windows on an X11 desktop.
namespace X11WindowState {

// Marks a window that is not mapped yet as one that taskbars and pagers leave out
// (_NET_WM_STATE_SKIP_TASKBAR, _NET_WM_STATE_SKIP_PAGER), keeping the states it has. The window
// manager drops the states when the window is hidden, so this goes before every show. Does
// nothing off X11.
void skipTaskbarAndPager(quintptr window);

} // namespace X11WindowState
} // namespace pendril
