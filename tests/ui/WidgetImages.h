#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>

class QWidget;

namespace pendril::test {

// The widget and its children drawn on a transparent image of the widget's size, with no window
// background, so a pixel shows exactly what the widget painted.
QImage render(QWidget& widget);

// The pixel as an unpremultiplied colour.
QColor pixel(const QImage& image, QPoint at);

// Whether two colours match within `tolerance` on every component (0-255).
bool near(const QColor& a, const QColor& b, int tolerance = 3);

} // namespace pendril::test
