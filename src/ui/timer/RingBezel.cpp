/*
 * Computes and strokes the 60 bezel marks for a drawing area. ticks lays each mark out as a radial
 * line that ends on the circle of half the smaller side and marks every fifth one as major. paint
 * sorts the marks by that flag and strokes each group with a single pen.
 */
#include "ui/timer/RingBezel.h"

#include <QPainter>
#include <QPen>
#include <QVarLengthArray>

#include <cmath>
#include <numbers>

namespace pendril::RingBezel {

std::array<Tick, tickCount> ticks(const QRectF& area)
{
    const QPointF centre = area.center();
    const double radius = std::min(area.width(), area.height()) / 2;
    std::array<Tick, tickCount> result;
    for (int i = 0; i < tickCount; ++i) {
        // Screen y grows downwards, so a growing angle turns clockwise.
        const double angle = i * 2 * std::numbers::pi / tickCount - std::numbers::pi / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        Tick& tick = result[i];
        // Ticks 0, 5, …, 55 are major: twelve of them.
        tick.major = i % 5 == 0;
        const double length = tick.major ? 4.5 : 2.5;
        // The line runs inward from the rim by its length, so no mark reaches outside the area.
        tick.line = QLineF(centre + direction * (radius - length), centre + direction * radius);
        tick.width = tick.major ? 1.2 : 1.0;
        tick.opacity = tick.major ? 0.22 : 0.1;
    }
    return result;
}

void paint(QPainter& painter, const QRectF& area, const QColor& primary)
{
    const auto all = ticks(area);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Two pens, so the marks go out in two batches rather than sixty state changes.
    for (const bool major : {false, true}) {
        QColor colour = primary;
        // The same factors as Tick::opacity: an opaque primary gives alpha 0.22 for major marks
        // and 0.1 for minor ones.
        colour.setAlphaF(colour.alphaF() * (major ? 0.22 : 0.1));
        QPen pen(colour, major ? 1.2 : 1.0, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        // The capacity equals tickCount, so the batch never needs the heap.
        QVarLengthArray<QLineF, tickCount> lines;
        for (const Tick& tick : all) {
            if (tick.major == major) {
                lines.append(tick.line);
            }
        }
        painter.drawLines(lines.constData(), static_cast<int>(lines.size()));
    }
    painter.restore();
}

} // namespace pendril::RingBezel
