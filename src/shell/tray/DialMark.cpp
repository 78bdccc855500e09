#include "DialMark.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace pendril {

namespace {

constexpr double trackOpacity = 0.25;
constexpr double pausedArcOpacity = 0.4;
constexpr double dotDiameter = 4.5;

QPainterPath outline(const QPainterPath& path, double width, Qt::PenCapStyle cap)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(Qt::MiterJoin);
    return stroker.createStroke(path).simplified();
}

} // namespace

QList<DialMark::Shape> DialMark::shapes(const QRectF& frame) const
{
    using Style = DialGlyph::State::Style;
    const double side = std::min(frame.width(), frame.height());
    const double inset = lineWidth / 2 + 0.5;
    QRectF circle(0, 0, side - 2 * inset, side - 2 * inset);
    circle.moveCenter(frame.center());
    QList<Shape> parts;
    if (circle.width() <= 0) {
        return parts;
    }
    if (state.style != Style::idle) {
        QPainterPath track;
        track.addEllipse(circle);
        parts.append({outline(track, lineWidth, Qt::FlatCap), trackOpacity});
    }
    const double remaining =
        std::isnan(state.remaining) ? 0 : std::clamp(state.remaining, 0.0, 1.0);
    const double span = remaining * 360;
    if (std::lround(span * 16) > 0) {
        // From twelve o'clock, clockwise (Qt's angles run counter-clockwise from three).
        QPainterPath arc;
        arc.arcMoveTo(circle, 90);
        arc.arcTo(circle, 90, -span);
        parts.append({outline(arc, lineWidth, Qt::RoundCap),
                      state.style == Style::paused ? pausedArcOpacity : 1.0});
    }
    if (state.drifting) {
        QPainterPath dot;
        dot.addEllipse(frame.center(), dotDiameter / 2, dotDiameter / 2);
        parts.append({dot, 1.0});
    }
    return parts;
}

double DialMark::groupOpacity() const
{
    return state.style == DialGlyph::State::Style::onBreak ? breakOpacity : 1.0;
}

void DialMark::paint(QPainter& painter, const QRectF& frame) const
{
    const QList<Shape> parts = shapes(frame);
    if (parts.isEmpty()) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const auto fillParts = [&parts](QPainter& p) {
        for (const Shape& shape : parts) {
            p.fillPath(shape.outline, QColor(0, 0, 0, int(std::lround(255 * shape.opacity))));
        }
    };
    const auto fill = [&fillParts, &frame](QPainter& p) {
        const QTransform toDevice = p.deviceTransform();
        if (toDevice.type() > QTransform::TxScale) {
            fillParts(p);
            return;
        }
        // A few pixel rows at a time: the raster engine hands a fill of more than about a
        // hundred spans to the global thread pool, whose threads then stay and wake at every
        // step of the tray's dial. Bands on whole device rows draw the same pixels.
        const QTransform toLogical = toDevice.inverted();
        const QRectF device = toDevice.mapRect(frame);
        for (qreal top = std::floor(device.top()); top < device.bottom(); top += bandRows) {
            p.save();
            p.setClipRect(toLogical.mapRect(QRectF(std::floor(device.left()) - 1, top,
                                                   std::ceil(device.width()) + 2, bandRows)),
                          Qt::IntersectClip);
            fillParts(p);
            p.restore();
        }
    };
    const double group = groupOpacity();
    if (group >= 1) {
        fill(painter);
        painter.restore();
        return;
    }
    // The break's dimming applies to the drawing as one: a layer at full strength, then faded.
    // Shapes that overlap would otherwise show through each other.
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1;
    const QRect area = frame.toAlignedRect();
    QImage layer(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-area.topLeft());
        fill(p);
    }
    painter.setOpacity(painter.opacity() * group);
    painter.drawImage(QRectF(area), layer);
    painter.restore();
}

} // namespace pendril
