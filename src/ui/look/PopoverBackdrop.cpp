#include "PopoverBackdrop.h"

#include <QPainter>
#include <QPainterPath>

namespace pendril {

PopoverBackdrop::PopoverBackdrop(QWidget* parent)
    : QWidget(parent)
{
}

QColor PopoverBackdrop::tint(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QColor::fromRgbF(0, 0, 0, 0.75f)
                                       : QColor::fromRgbF(1, 1, 1, 0.88f);
}

void PopoverBackdrop::paint(QPainter& painter, const QRectF& rect, qreal radius, ColorScheme scheme)
{
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape, Theme::color(Theme::Role::surface, scheme));
    painter.fillPath(shape, tint(scheme));
    painter.restore();
}

void PopoverBackdrop::setCornerRadius(qreal radius)
{
    if (radius != m_radius) {
        m_radius = radius;
        update();
    }
}

void PopoverBackdrop::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    paint(painter, rect(), m_radius, Theme::scheme());
}

} // namespace pendril
