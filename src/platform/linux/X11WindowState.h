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

// Marks a window that is not mapped yet as a desktop window (_NET_WM_WINDOW_TYPE_DESKTOP): the
// window manager keeps it below every other window and out of its window lists. Does nothing
// off X11.
void markAsDesktop(quintptr window);

// Whether the window manager says it knows desktop windows (_NET_SUPPORTED); false off X11.
bool knowsDesktopWindows();

} // namespace X11WindowState
} // namespace pendril
