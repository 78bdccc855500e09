/*
 * Works out where the popover panel sits next to its tray anchor, and how tall it may be. origin()
 * centres the panel on the anchor, keeps it sideMargin inside the visible area and puts it a gap
 * beyond the anchor. topLeft() feeds origin() Qt's rectangles as they are for a tray in the
 * screen's lower half, or converted for one in the upper half. It then pins the panel flush
 * against a desktop panel on the tray's side and clamps it into the free area. heightLimit() gives
 * the room the panel may fill on that same side.
 */
#include "PopoverPlacement.h"

#include <algorithm>
#include <cmath>

namespace pendril::PopoverPlacement {

QPointF origin(const ScreenRect& anchor, const QSizeF& size, const ScreenRect& visible)
{
    double x = anchor.midX() - size.width() / 2;
    x = std::max(x, visible.minX() + sideMargin);
    // Applied after the left clamp, so a panel wider than the visible area is pushed past its left
    // edge.
    x = std::min(x, visible.maxX() - size.width() - sideMargin);
    const double y = anchor.minY() - size.height() - gap;
    // std::round takes halves away from zero.
    return {std::round(x), std::round(y)};
}

QPoint topLeft(const QRect& anchor, const QSize& size, const QRect& available, const QRect& screen)
{
    const bool bandAbove = available.top() > screen.top();
    const bool bandBelow = available.bottom() < screen.bottom();
    // On a 1080-high screen the centre is 540, so an anchor centred at y 1060 counts as at the
    // bottom.
    const bool trayAtBottom = QRectF(anchor).center().y() > QRectF(screen).center().y();
    QPointF corner;
    if (trayAtBottom) {
        // Unflipped, the rule's "up" is Qt's "down": the origin it gives is the panel's top-left.
        const auto flat = [](const QRect& r) {
            return ScreenRect{double(r.x()), double(r.y()), double(r.width()), double(r.height())};
        };
        corner = origin(flat(anchor), size, flat(available));
    } else {
        const QPointF o =
            origin(ScreenRect::fromTopDown(anchor), size, ScreenRect::fromTopDown(available));
        corner = ScreenRect{o.x(), o.y(), double(size.width()), double(size.height())}
                     .toTopDown()
                     .topLeft();
    }
    const double top = available.y();
    const double lowest = available.y() + available.height() - size.height();
    double y = corner.y();
    // The desktop panel's edge, not the anchor, says where the popover starts: the tray's own
    // menus open flush against it too.
    if (trayAtBottom ? bandBelow : bandAbove) {
        y = trayAtBottom ? lowest : top;
    }
    y = std::min(y, lowest);
    // Applied last, so a panel taller than the free area starts at its top.
    y = std::max(y, top);
    return {int(corner.x()), int(y)};
}

int heightLimit(const QRect& anchor, const QRect& available, const QRect& screen)
{
    const int whole = available.height() - int(gap);
    const bool trayAtBottom = QRectF(anchor).center().y() > QRectF(screen).center().y();
    const bool band =
        trayAtBottom ? available.bottom() < screen.bottom() : available.top() > screen.top();
    if (band) {
        return whole;
    }
    // For a bottom tray without a band, an anchor whose top is 1000 above a free area starting at
    // 0 leaves 1000 minus gap.
    const int room = trayAtBottom ? anchor.top() - int(gap) - available.top()
                                  : available.bottom() - anchor.bottom() - int(gap);
    // Never below 1, even for an anchor at the free area's edge.
    return std::clamp(room, 1, whole);
}

} // namespace pendril::PopoverPlacement
