/*
 * Renders the tray dial as a small alpha-only image and caches each distinct rendering. image()
 * rounds the fraction to one of 121 steps (0 to 120) and packs step, style and drifting into an
 * integer key. It draws only when that key is missing from the cache, so a repeated state returns
 * the stored image. The size of each image follows the ratio fixed at construction.
 */
#include "DialGlyph.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pendril {

DialGlyph::DialGlyph(qreal devicePixelRatio)
    : m_ratio(std::max<qreal>(devicePixelRatio, 2))
{
}

QImage DialGlyph::image(const State& state)
{
    // NaN counts as 0; any other value is clamped into [0, 1].
    const double fraction = std::isnan(state.fraction) ? 0 : std::clamp(state.fraction, 0.0, 1.0);
    // For example, 0.5 gives step 60, and 0.004 rounds to 0, which draws no wedge.
    const int step = int(std::round(fraction * steps));
    // The step needs at most 7 bits, the style takes bits 8 and 9, and drifting takes bit 10, so
    // keys never collide. For example, step 60, paused and drifting gives 60 | 512 | 1024 = 1596.
    const int key = step | (int(state.style) << 8) | (int(state.drifting) << 10);
    const auto found = m_cache.constFind(key);
    if (found != m_cache.constEnd()) {
        return *found;
    }
    const QImage made = draw(step, state.style, state.drifting);
    m_cache.insert(key, made);
    return made;
}

QImage DialGlyph::draw(int step, Style style, bool drifting) const
{
    // At the minimum ratio of 2, the image is 32 by 32 pixels.
    const int pixels = int(std::ceil(points * m_ratio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(m_ratio);
    image.fill(Qt::transparent);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring(1.5, 1.5, points - 3, points - 3);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring);

    if (style == Style::idle) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QPointF(points / 2.0, points / 2.0), 2, 2);
    } else if (step > 0) {
        const QRectF face = ring.adjusted(2.5, 2.5, -2.5, -2.5);
        // Clockwise from twelve o'clock, as a clock hand sweeps.
        const int span = -step * 360 * 16 / steps;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, style == Style::paused ? 110 : 255));
        if (style == Style::onBreak) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap));
            painter.drawArc(face.adjusted(1, 1, -1, -1), 90 * 16, span);
        } else {
            painter.drawPie(face, 90 * 16, span);
        }
    }
    if (drifting) {
        // Clear mode cuts a hole of radius 3.2 out of the ring at the top right, and the dot of
        // radius 2 drawn in it keeps a gap around the dot.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QPointF(points - 3, 3), 3.2, 3.2);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawEllipse(QPointF(points - 3, 3), 2, 2);
    }
    return image;
}

} // namespace pendril
