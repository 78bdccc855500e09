/*
 * Draws the flat capsule surface: a rounded rectangle whose corner radius is half the shorter
 * side, filled with the card colour or a translucent press colour and then outlined by a thin
 * hairline. GlassCapsule paints this surface, unpressed, over its whole rect behind its children.
 */
#include "CapsuleSurface.h"

#include <QPainter>

#include <algorithm>

namespace pendril {

namespace CapsuleSurface {

namespace {

constexpr qreal hairlineWidth = 0.5;

} // namespace

QPainterPath capsule(const QRectF& rect)
{
    // A 100×24 rect gets a radius of 12, so both short ends are full semicircles; a square rect
    // becomes a circle.
    const qreal radius = std::min(rect.width(), rect.height()) / 2;
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QColor fill(ColorScheme scheme, bool pressed)
{
    if (!pressed) {
        return Theme::color(Theme::Role::card, scheme);
    }
    return scheme == ColorScheme::dark ? QColor::fromRgbF(1, 1, 1, 0.14f)
                                       : QColor::fromRgbF(0, 0, 0, 0.09f);
}

void paint(QPainter& painter, const QRectF& rect, ColorScheme scheme, bool pressed)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The fill goes first and the hairline after, so the border lies on top of the fill; each part
    // saves and restores the painter on its own.
    painter.fillPath(capsule(rect), fill(scheme, pressed));
    painter.restore();
    paintHairline(painter, rect, scheme);
}

void paintHairline(QPainter& painter, const QRectF& rect, ColorScheme scheme)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the line so the stroke's outer edge is the capsule's edge.
    const qreal inset = hairlineWidth / 2;
    painter.setPen(QPen(Theme::color(Theme::Role::hairline, scheme), hairlineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(capsule(rect.adjusted(inset, inset, -inset, -inset)));
    painter.restore();
}

} // namespace CapsuleSurface

GlassCapsule::GlassCapsule(QWidget* parent)
    : QWidget(parent)
{
}

void GlassCapsule::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    CapsuleSurface::paint(painter, rect(), Theme::scheme(), false);
}

} // namespace pendril
