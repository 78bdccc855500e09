#pragma once

#include <QColor>
#include <QLineF>
#include <QRectF>

#include <array>

class QPainter;

namespace pendril {

// The 60 minute marks round the ring look, like a watch's bezel: twelve longer, darker marks at
// the hour positions. Stroked in one pass, one short line each.
namespace RingBezel {

struct Tick {
    QLineF line;
    double width = 0;
    double opacity = 0;
    bool major = false;
};

inline constexpr int tickCount = 60;

// The ticks for a drawing area: centred, outer radius half the smaller side, tick 0 at twelve
// o'clock and the rest clockwise.
std::array<Tick, tickCount> ticks(const QRectF& area);

void paint(QPainter& painter, const QRectF& area, const QColor& primary);

} // namespace RingBezel
} // namespace pendril
