#pragma once

#include "shell/screens/ScreenRect.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QSizeF>

namespace pendril {

// Where the popover panel opens: centred under the tray icon, kept off the screen's side edges.
namespace PopoverPlacement {

// The least distance from the left and right edges of the visible area.
inline constexpr double sideMargin = 8;
// Between the bottom of the anchor and the top of the panel.
inline constexpr double gap = 6;

// The panel's origin (its bottom-left corner, y growing upward) for a panel of `size` hanging
// under `anchor`. The right-edge clamp comes last, so a panel wider than the visible area less
// both margins lines up 8 points inside its right edge. Both coordinates are rounded to whole
// points, halves away from zero.
QPointF origin(const ScreenRect& anchor, const QSizeF& size, const ScreenRect& visible);

// The panel's top-left corner in Qt's coordinates. `anchor` is the tray icon's geometry (or the
// pointer), `available` the screen's area without panels, `screen` its whole geometry.
// Horizontally the rule above holds. Vertically the panel meets the edge of the desktop panel
// that holds the tray: its top on the free area's top edge under a top panel, its bottom on the
// free area's bottom edge over a bottom panel, however high the anchor lies (a pointer on the
// tray item's menu lies below the panel). An anchor in the lower half of the screen means the
// tray is at the bottom. Where no panel reserves that edge the anchor decides: the panel hangs
// `gap` under it (or stands `gap` above it), kept inside the available area.
QPoint topLeft(const QRect& anchor, const QSize& size, const QRect& available, const QRect& screen);

// The tallest the panel may be, with the same arguments: the free area less the gap where a
// panel reserves the tray's edge; elsewhere the room between the anchor and the free area's far
// edge, so a tall panel never covers the icon it hangs from.
int heightLimit(const QRect& anchor, const QRect& available, const QRect& screen);

} // namespace PopoverPlacement
} // namespace pendril
