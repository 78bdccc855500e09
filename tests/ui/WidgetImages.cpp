/*
 * Test helpers that draw a widget offscreen and compare pixel colours within a per-channel
 * tolerance.
 */
#include "WidgetImages.h"

#include <QWidget>

#include <cstdlib>

namespace pendril::test {

QImage render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QColor pixel(const QImage& image, QPoint at)
{
    return image.convertToFormat(QImage::Format_ARGB32).pixelColor(at);
}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    const auto close = [tolerance](int x, int y) { return std::abs(x - y) <= tolerance; };
    // When a is fully transparent only alpha is compared, so (0,0,0,0) matches (255,0,0,2) at the
    // default tolerance 3.
    return close(a.alpha(), b.alpha()) &&
           (a.alpha() == 0 ||
            (close(a.red(), b.red()) && close(a.green(), b.green()) && close(a.blue(), b.blue())));
}

} // namespace pendril::test
