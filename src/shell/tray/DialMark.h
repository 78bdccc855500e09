#pragma once

#include "shell/tray/DialGlyph.h"

#include <QList>
#include <QPainterPath>

class QPainter;
class QRectF;

namespace pendril {

// The dial's vector drawing, in black at the opacities of its parts: the track (not while
// idle), the arc over the remaining share clockwise from twelve o'clock (fainter while paused),
// the drift dot, and the whole fainter on a break.
struct DialMark {
    // One part of the drawing: the area it covers (a stroke already turned into its outline, so
    // the same shapes serve painting and icon files that hosts recolour by fill) and its opacity.
    struct Shape {
        QPainterPath outline;
        double opacity = 1;
    };

    // The rows of device pixels filled at a time.
    static constexpr int bandRows = 8;
    // The opacity of the whole drawing on a break.
    static constexpr double breakDimming = 0.6;

    DialGlyph::State state;
    double lineWidth = DialGlyph::lineWidth;
    // A picture the program colours itself for a panel may dim a break less, to keep it legible.
    double breakOpacity = breakDimming;

    // The parts in drawing order, for the square of `frame`'s shorter side, centred, so the
    // stroke's outer edge stays half a point inside it.
    QList<Shape> shapes(const QRectF& frame) const;
    // The opacity of the whole drawing, applied to the parts as one layer.
    double groupOpacity() const;

    void paint(QPainter& painter, const QRectF& frame) const;
};

} // namespace pendril
