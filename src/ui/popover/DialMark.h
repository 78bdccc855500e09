#pragma once

#include "ui/popover/DialGlyph.h"

class QPainter;
class QRectF;

namespace pendril {

// The dial's vector drawing, in black at the opacities of its parts: the track (not while
// idle), the arc over the remaining share clockwise from twelve o'clock (fainter while paused),
// the drift dot, and the whole fainter on a break.
struct DialMark {
    DialGlyph::State state;
    double lineWidth = DialGlyph::lineWidth;

    // Draws into the square of `frame`'s shorter side, centred, so the stroke's outer edge stays
    // half a point inside it.
    void paint(QPainter& painter, const QRectF& frame) const;
};

} // namespace pendril
