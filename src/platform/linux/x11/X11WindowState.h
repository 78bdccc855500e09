#pragma once

#include <QByteArray>
#include <QMargins>
#include <QtGlobal>

class QWindow;

#include <chrono>
#include <optional>

namespace pendril {

// EWMH window states and other hints for the window manager on the application's own windows on
// an X11 desktop. Each does nothing off X11.
namespace X11WindowState {

// Marks a window that is not mapped yet as one that taskbars and pagers leave out
// (_NET_WM_STATE_SKIP_TASKBAR, _NET_WM_STATE_SKIP_PAGER), keeping the states it has. The window
// manager drops the states when the window is hidden, so this goes before every show.
void skipTaskbarAndPager(quintptr window);

// Marks a window that is not mapped yet as a utility window (_NET_WM_WINDOW_TYPE_UTILITY, as
// Qt marks its tool windows), and keeps it one when Qt sets the window's flags again. Unlike a
// Qt::Tool window it is transient for no window.
void markAsUtility(QWindow* window, quintptr id);

// Takes a window that is not mapped yet out of the application's window group (the group in its
// WM_HINTS). Window managers keep a utility window above the other windows of its group, so a
// grouped panel would stay over the main window even while that has the focus.
void leaveWindowGroup(quintptr window);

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
// The frame the window manager will put around a window that is not mapped yet, in the X
// screen's pixels (left, top, right, bottom): asked for with _NET_REQUEST_FRAME_EXTENTS, and
// waited for at most `wait`. None off X11, where the window manager does not offer the request,
// or when it does not answer in time.
std::optional<QMargins> frameExtents(quintptr window, std::chrono::milliseconds wait);
// The frame the window manager says it has put around a window (_NET_FRAME_EXTENTS), in the X
// screen's pixels: none while it has said nothing (a window it is still framing, or one it has
// let go of), or off X11.
std::optional<QMargins> declaredFrame(quintptr window);
// Whether the window manager says what frame it puts around each window (_NET_FRAME_EXTENTS in
// _NET_SUPPORTED); false off X11.
bool declaresFrames();

} // namespace X11WindowState
} // namespace pendril
