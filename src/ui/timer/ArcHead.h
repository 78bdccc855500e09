#pragma once

#include <QColor>
#include <QPointF>

class QPainter;

namespace pendril {

// The glowing dot at the moving end of the ring's arc and the bar's fill: a solid circle with a
// soft halo of the same colour.
namespace ArcHead {

// The halo reaches this far beyond the dot's edge.
inline constexpr double glowRadius = 4;
inline constexpr double glowOpacity = 0.45;

// Paints a dot of diameter `size` centred on `centre`, at the painter's current opacity.
void paint(QPainter& painter, const QPointF& centre, double size, const QColor& primary);

} // namespace ArcHead
} // namespace pendril
