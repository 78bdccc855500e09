#pragma once

#include <QRectF>

namespace pendril {

// A rectangle in screen points with y growing upward (x, y is the bottom-left corner): the frame
// in which the panel and window placement rules are stated. Qt's frame (y growing downward) is
// converted at the edge, so the rules stay as they are written.
struct ScreenRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double maxX() const { return x + width; }
    double midX() const { return x + width / 2; }
    double minY() const { return y; }
    double maxY() const { return y + height; }

    // True only when the two share an area: touching edges and empty rectangles do not count.
    bool intersects(const ScreenRect& other) const
    {
        return width > 0 && height > 0 && other.width > 0 && other.height > 0 &&
               minX() < other.maxX() && other.minX() < maxX() && minY() < other.maxY() &&
               other.minY() < maxY();
    }

    // Qt's rectangle with y growing downward, turned upside down about the line y = 0.
    static ScreenRect fromTopDown(const QRectF& rect)
    {
        return {rect.x(), -(rect.y() + rect.height()), rect.width(), rect.height()};
    }
    QRectF toTopDown() const { return {x, -(y + height), width, height}; }

    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

} // namespace pendril
