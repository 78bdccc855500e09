#pragma once

#include "platform/linux/x11/X11Reservations.h"
#include "shell/popover/PopoverAnchor.h"

#include <QList>
#include <QMargins>

namespace pendril {

// The desktop's screens as the program's placement rules see them, the primary screen first.
QList<ScreenArea> desktopScreens();

// The desktop's monitors, the primary one first: desktopScreens() with each screen the X server
// joins from several monitors (Xinerama) split into them, for placing a window on one monitor.
// The toolkit's logical pixels of such a screen do not begin at each monitor's own origin, so
// these are not for the popover's reading of the X screen's pixels.
QList<ScreenArea> desktopMonitors();

// `screens` with each one that spans several of `monitors` (in the X screen's pixels) split into
// one screen per monitor, each one's free area what the desktop leaves on it, in `reserved` or
// else in the screen's own free area.
QList<ScreenArea> splitByMonitors(const QList<ScreenArea>& screens, const QList<QRect>& monitors,
                                  const DesktopReservations& reserved);

// `screens` with each one's free area taken from what the desktop reserves on it, where there
// are several: the window manager's area for that monitor, else the panels' bands that lie on
// it, else the desktop's one work area cut to it. One screen keeps its own.
QList<ScreenArea> withReservations(QList<ScreenArea> screens, const DesktopReservations& reserved);

// What a window of a native Wayland client keeps clear of on each side of a screen the toolkit
// gives as free from edge to edge: the compositor tells such a client neither of its panels nor of
// the title bar it draws, which together take up to about this much.
inline constexpr QMargins untoldWaylandRoom{4, 40, 4, 40};

// `screens` with `room` kept clear on each one whose free area is its whole rectangle (as the
// toolkit gives every screen of a Wayland compositor); a screen whose free area was told keeps it.
QList<ScreenArea> withUntoldRoom(QList<ScreenArea> screens, const QMargins& room);

// Of `screens`, the one that holds the centre of `rect`, else the first; none without screens.
std::optional<ScreenArea> screenHolding(const QRect& rect, const QList<ScreenArea>& screens);

} // namespace pendril
