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
    // The backdrop's colour away from its edges: the tint over the opaque surface.
    static QColor flatColor(ColorScheme scheme);

    // Paints the backdrop filling `rect`, its corners rounded by `radius`.
    // `exposed` is the part that needs painting (all of it when empty): where it lies clear of
    // the corners it is filled as a plain rectangle, so a small repaint costs little.
    static void paint(QPainter& painter, const QRectF& rect, qreal radius, ColorScheme scheme,
                      const QRect& exposed = {});

    qreal cornerRadius() const { return m_radius; }
    void setCornerRadius(qreal radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius = 26;
};

} // namespace pendril
