#include "ui/timer/ArcHead.h"

#include <QPainter>
#include <QRadialGradient>

namespace pendril::ArcHead {

void paint(QPainter& painter, const QPointF& centre, double size, const QColor& primary)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // A painted halo in place of a blurred shadow: cheap enough for a repaint every second.
    const double radius = size / 2;
    const double outer = radius + glowRadius;
    QColor glow = primary;
    glow.setAlphaF(primary.alphaF() * glowOpacity);
    QColor clear = glow;
    clear.setAlphaF(0);
    QRadialGradient halo(centre, outer);
    halo.setColorAt(0, glow);
    halo.setColorAt(radius / outer, glow);
    halo.setColorAt(1, clear);
    painter.setBrush(halo);
    painter.drawEllipse(centre, outer, outer);

    painter.setBrush(primary);
    painter.drawEllipse(centre, radius, radius);
    painter.restore();
}

} // namespace pendril::ArcHead
