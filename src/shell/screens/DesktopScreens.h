#pragma once

#include "shell/popover/PopoverAnchor.h"

#include <QList>

namespace pendril {

// The desktop's screens as the program's placement rules see them, the primary screen first.
QList<ScreenArea> desktopScreens();

// Of `screens`, the one that holds the centre of `rect`, else the first; none without screens.
std::optional<ScreenArea> screenHolding(const QRect& rect, const QList<ScreenArea>& screens);

} // namespace pendril
