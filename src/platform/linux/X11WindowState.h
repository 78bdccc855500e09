#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace pendril {

// EWMH window states and other hints for the window manager on the application's own windows on
// an X11 desktop. Each does nothing off X11.
namespace X11WindowState {

// Marks a window that is not mapped yet as one that taskbars and pagers leave out
// (_NET_WM_STATE_SKIP_TASKBAR, _NET_WM_STATE_SKIP_PAGER), keeping the states it has. The window
// manager drops the states when the window is hidden, so this goes before every show.
void skipTaskbarAndPager(quintptr window);

// Marks a window that is not mapped yet as a desktop window (_NET_WM_WINDOW_TYPE_DESKTOP): the
// window manager keeps it below every other window and out of its window lists.
void markAsDesktop(quintptr window);

// Whether the window manager says it knows desktop windows (_NET_SUPPORTED); false off X11.
bool knowsDesktopWindows();

// Whether the application draws on an X server (where the functions here do something).
bool onX11();

// Sets a text property of the window (8-bit, of the type named, such as "UTF8_STRING"), or
// removes it when `text` is empty.
void setText(quintptr window, const char* property, const char* type, const QByteArray& text);

} // namespace X11WindowState
} // namespace pendril
