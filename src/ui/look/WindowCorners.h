#pragma once

#include <QObject>
#include <QPainterPath>
#include <QPointer>

#include <functional>

class QWidget;

namespace pendril {

// Gives the window a widget sits in rounded corners (the popover's 26 px). With a compositing
// manager the window becomes translucent and whoever paints it paints the rounded shape (see
// PopoverBackdrop); without one the window is cut to that shape by a mask. Applied when the
// widget enters a window, when that window is activated or resized, and whenever apply() is
// called; each time it changes only what differs. It adds no shadow of its own.
//
// Translucency takes effect only for a window that has not been shown yet, so it is best
// attached before the window first shows.
class WindowCorners : public QObject {
    Q_OBJECT

public:
    using CompositingProbe = std::function<bool()>;

    // Owned by `host`. `compositing` says whether a compositing manager runs now; by default the
    // desktop is asked.
    WindowCorners(QWidget* host, qreal radius, CompositingProbe compositing = {});

    qreal radius() const { return m_radius; }
    // A new radius is applied at once.
    void setRadius(qreal radius);

    // The rounded shape of a window of `size`.
    QPainterPath shape(const QSizeF& size) const;

    // Brings the host's window to the rounded look; does nothing when it already has it.
    void apply();

    // The window the corners are applied to now, if any.
    QWidget* window() const { return m_window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QWidget* m_host;
    qreal m_radius;
    CompositingProbe m_compositing;
    QPointer<QWidget> m_window;
};

} // namespace pendril
