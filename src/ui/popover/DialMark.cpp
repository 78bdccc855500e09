/*
 * Draws the dial for one state into a square: a track, an arc for the remaining share and an
 * optional centre dot, all in black at fixed opacities. One lambda draws these shapes. In most
 * states it draws straight onto the painter. On a break it draws into an offscreen image, which is
 * then put on the painter once at reduced opacity.
 */
#include "DialMark.h"

#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace pendril {

namespace {

constexpr double trackOpacity = 0.25;
constexpr double pausedArcOpacity = 0.4;
constexpr double breakOpacity = 0.6;
constexpr double dotDiameter = 4.5;

} // namespace

void DialMark::paint(QPainter& painter, const QRectF& frame) const
{
    using Style = DialGlyph::State::Style;
    const double side = std::min(frame.width(), frame.height());
    // The inset, half the line width plus half a point, keeps the stroke inside the frame.
    // Example: a line width of 2 and a 30 frame give a circle 27 wide.
    const double inset = lineWidth / 2 + 0.5;
    QRectF circle(0, 0, side - 2 * inset, side - 2 * inset);
    circle.moveCenter(frame.center());
    // A frame too small for the stroke draws nothing.
    if (circle.width() <= 0) {
        return;
    }

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // The break's dimming applies to the drawing as one: a layer at full strength, then faded.
    // Shapes that overlap would otherwise show through each other.
    const bool layered = state.style == Style::onBreak;
    auto shapes = [&](QPainter& p) {
        if (state.style != Style::idle) {
            p.setPen(QPen(QColor(0, 0, 0, int(std::lround(255 * trackOpacity))), lineWidth,
                          Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            p.drawEllipse(circle);
        }
        const double remaining =
            std::isnan(state.remaining) ? 0 : std::clamp(state.remaining, 0.0, 1.0);
        // Qt measures arcs in sixteenths of a degree: a remaining share of 0.5 gives 2880.
        const int span = int(std::lround(remaining * 360 * 16));
        // A share that rounds to zero draws no arc at all.
        if (span > 0) {
            const double opacity = state.style == Style::paused ? pausedArcOpacity : 1.0;
            p.setPen(QPen(QColor(0, 0, 0, int(std::lround(255 * opacity))), lineWidth,
                          Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
            // From twelve o'clock, clockwise (Qt's angles run counter-clockwise from three).
            p.drawArc(circle, 90 * 16, -span);
        }
        if (state.drifting) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            p.drawEllipse(frame.center(), dotDiameter / 2, dotDiameter / 2);
        }
    };

    if (!layered) {
        shapes(painter);
        painter.restore();
        return;
    }
    // The layer uses the device's pixel ratio, so the faded drawing is as sharp as a direct one.
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1;
    const QRect area = frame.toAlignedRect();
    QImage layer(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        // Shifting by the frame's top-left lets the lambda use the same coordinates it uses on the
        // painter.
        p.translate(-area.topLeft());
        shapes(p);
    }
    // Multiplying keeps any opacity the caller has already set.
    painter.setOpacity(painter.opacity() * breakOpacity);
    painter.drawImage(QRectF(area), layer);
    painter.restore();
}

} // namespace pendril
