/*
 * Keeps the host widget's top-level window rounded. The constructor filters the host's events and
 * calls follow(), which finds the host's current window, filters that window too and calls
 * apply(). apply() asks the compositing probe each time. With compositing it makes the window
 * translucent and clears any mask; without it, it sets a mask cut from shape(). Either way it
 * changes only what differs. A parent change of the host leads back to follow(), and the window's
 * activation, resize and show lead to apply().
 */
#include "WindowCorners.h"

#include "platform/Compositing.h"

#include <QEvent>
#include <QRegion>
#include <QWidget>

namespace pendril {

WindowCorners::WindowCorners(QWidget* host, qreal radius, CompositingProbe compositing)
    : QObject(host)
    , m_host(host)
    , m_radius(radius)
    , m_compositing(compositing ? std::move(compositing) : CompositingProbe(compositingManagerRuns))
{
    m_host->installEventFilter(this);
    // Run at once, so a host that already sits in a window gets the look without waiting for an
    // event.
    follow();
}

void WindowCorners::setRadius(qreal radius)
{
    if (radius != m_radius) {
        m_radius = radius;
        apply();
    }
}

QPainterPath WindowCorners::shape(const QSizeF& size) const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), size), m_radius, m_radius);
    return path;
}

void WindowCorners::follow()
{
    // The host may be a window itself or sit inside one; it can also move to another window.
    QWidget* window = m_host->window();
    if (window == m_window) {
        apply();
        return;
    }
    // The host's own filter is never removed here; only an old window that differs from the host
    // loses it, so the host keeps reporting ParentChange.
    if (m_window != nullptr && m_window != m_host) {
        m_window->removeEventFilter(this);
    }
    m_window = window;
    if (m_window != m_host) {
        m_window->installEventFilter(this);
    }
    apply();
}

void WindowCorners::apply()
{
    QWidget* window = m_window;
    if (window == nullptr) {
        return;
    }
    if (m_compositing()) {
        if (!window->testAttribute(Qt::WA_TranslucentBackground)) {
            window->setAttribute(Qt::WA_TranslucentBackground);
        }
        if (!window->mask().isEmpty()) {
            window->clearMask();
        }
        return;
    }
    // The mask is the rounded rectangle turned into an integer polygon, so the cut follows whole
    // pixels with hard edges.
    const QRegion cut(shape(window->size()).toFillPolygon().toPolygon());
    if (window->mask() != cut) {
        window->setMask(cut);
    }
}

bool WindowCorners::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::ParentChange) {
        follow();
    } else if (watched == m_window) {
        switch (event->type()) {
        case QEvent::WindowActivate:
        case QEvent::Resize:
        case QEvent::Show:
            apply();
            break;
        default:
            break;
        }
    }
    // Returning false lets each event go on to its target; the filter only watches.
    return false;
}

} // namespace pendril
