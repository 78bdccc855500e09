#pragma once

#include "Theme.h"

#include <QWidget>

class QPainter;

namespace pendril {

// The popover's background: the surface colour where a blurred material would show elsewhere,
// under a tint of black at 0.75 (dark) or white at 0.88 (light), in the window's rounded shape.
class PopoverBackdrop : public QWidget {
    Q_OBJECT

public:
    explicit PopoverBackdrop(QWidget* parent = nullptr);

    // The tint over the surface.
    static QColor tint(ColorScheme scheme);

    // Paints the backdrop filling `rect`, its corners rounded by `radius`.
    static void paint(QPainter& painter, const QRectF& rect, qreal radius, ColorScheme scheme);

    qreal cornerRadius() const { return m_radius; }
    void setCornerRadius(qreal radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius = 26;
};

} // namespace pendril
