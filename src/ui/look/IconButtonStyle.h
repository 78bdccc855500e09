#pragma once

#include "Theme.h"

#include <QString>

class QPainter;
class QRectF;

namespace pendril {

// How the small square symbol-only buttons look (the music row's): a 26 × 26 square with a
// rounded fill of the primary colour that shows while hovered and more while pressed.
namespace IconButtonStyle {

inline constexpr int side = 26;

// 0.12 pressed (whether hovered or not), else 0.07 hovering, else 0.
qreal fillOpacity(bool pressed, bool hovering);

// Draws the square filling `rect` and the symbol centred in it, in the primary level (the
// tertiary one when disabled).
void paint(QPainter& painter, const QRectF& rect, const QString& symbol, bool enabled, bool pressed,
           bool hovering, ColorScheme scheme);

} // namespace IconButtonStyle
} // namespace pendril
