#include "PopoverBackdrop.h"

#include <QImage>
#include <QPaintEvent>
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

QColor PopoverBackdrop::flatColor(ColorScheme scheme)
{
    // Taken from a pixel that the two fills painted, so it matches them to the bit. The colours
    // are the look's constants: each scheme's is worked out once.
    const auto paint = [](ColorScheme of) {
        QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
        pixel.fill(Qt::transparent);
        QPainter flat(&pixel);
        flat.fillRect(pixel.rect(), Theme::color(Theme::Role::surface, of));
        flat.fillRect(pixel.rect(), tint(of));
        flat.end();
        return pixel.pixelColor(0, 0);
    };
    static const QColor light = paint(ColorScheme::light);
    static const QColor dark = paint(ColorScheme::dark);
    return scheme == ColorScheme::dark ? dark : light;
}

void PopoverBackdrop::paint(QPainter& painter, const QRectF& rect, qreal radius, ColorScheme scheme,
                            const QRect& exposed)
{
    // Away from the corners the shape is its rectangle: filling just the exposed part draws the
    // same pixels without rasterizing the whole outline (which, for a tall panel, also wakes
    // Qt's painting threads) for every small repaint.
    const QRectF part(exposed);
    if (!exposed.isEmpty() && (rect.adjusted(0, radius, 0, -radius).contains(part) ||
                               rect.adjusted(radius, 0, -radius, 0).contains(part))) {
        // The surface is opaque, so the tint over it gives one colour: drawn as a plain opaque
        // fill, which Qt does without its painting threads however tall the part.
        painter.fillRect(part, flatColor(scheme));
        return;
    }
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

void PopoverBackdrop::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    paint(painter, rect(), m_radius, Theme::scheme(), event->rect());
}

} // namespace pendril
