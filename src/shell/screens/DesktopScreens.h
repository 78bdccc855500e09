#pragma once

#include "platform/linux/x11/X11Reservations.h"
#include "shell/popover/PopoverAnchor.h"

#include <QList>

namespace pendril {

// The desktop's screens as the program's placement rules see them, the primary screen first.
QList<ScreenArea> desktopScreens();

// `screens` with each one's free area taken from what the desktop reserves on it, where there
// are several: the window manager's area for that monitor, else the panels' bands that lie on
// it, else the desktop's one work area cut to it. One screen keeps its own.
QList<ScreenArea> withReservations(QList<ScreenArea> screens, const DesktopReservations& reserved);

// Of `screens`, the one that holds the centre of `rect`, else the first; none without screens.
std::optional<ScreenArea> screenHolding(const QRect& rect, const QList<ScreenArea>& screens);

} // namespace pendril
