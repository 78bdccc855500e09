#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

#include <optional>

namespace pendril {

// A screen as the popover's placement sees it, in Qt's logical pixels.
struct ScreenArea {
    QRect geometry;
    // Without the panels.
    QRect available;
    // Device pixels per logical pixel.
    qreal ratio = 1;

    friend bool operator==(const ScreenArea&, const ScreenArea&) = default;
};

// Where the tray says its item is, as it says it.
struct TrayAnchor {
    QRect rect;
    // A host's click point over D-Bus is in the X screen's pixels, which are not Qt's logical
    // pixels on a scaled screen, or (a host scaled by its toolkit) in its own logical pixels;
    // an XEmbed icon's geometry comes from Qt, already logical.
    bool devicePixels = false;

    friend bool operator==(const TrayAnchor&, const TrayAnchor&) = default;
};

// What the popover hangs from: the tray's word where it is plausible, else the pointer, else the
// corner of a screen's free area next to its panel.
namespace PopoverAnchor {

struct Resolved {
    // In logical pixels.
    QRect anchor;
    ScreenArea screen;

    friend bool operator==(const Resolved&, const Resolved&) = default;
};

// A point in the X screen's pixels in logical pixels; none when it lies on no screen. Qt keeps a
// scaled screen's origin and scales the distance from it.
std::optional<QPoint> toLogical(QPoint device, const QList<ScreenArea>& screens);

// `pointer` is the pointer's position in logical pixels, none when it is unknown. A host's point
// on the screen's top or left edge (a keyboard activation sends the origin, some hosts send 0
// for a coordinate they do not know) or on no screen is not trusted: the pointer, which sits on
// the item when it was clicked, says it better. On a scaled screen the pointer also tells
// whether the host's point was in device or logical pixels.
Resolved resolve(const std::optional<TrayAnchor>& tray, const std::optional<QPoint>& pointer,
                 const QList<ScreenArea>& screens);

} // namespace PopoverAnchor
} // namespace pendril
