/*
 * Keeps a window's palette on the theme. A styler is made as a child of the window, and `apply`
 * makes at most one per window. It watches the window's events: on a show, or on a palette change
 * of the window or the application, it writes the surface and accent colours from the current
 * scheme into all three colour groups. The write is skipped when the palette already holds those
 * colours, so the PaletteChange that the window's own `setPalette` raises does not write it again.
 */
#include "PendrilWindow.h"

#include "Theme.h"

#include <QEvent>
#include <QWidget>

namespace pendril {

PendrilWindow* PendrilWindow::apply(QWidget* window)
{
    // Only direct children are searched, so a styler that belongs to a child window is not taken
    // for this one's; a second `apply` restyles and returns the one it finds.
    if (auto* existing = window->findChild<PendrilWindow*>(QString(), Qt::FindDirectChildrenOnly)) {
        existing->restyle();
        return existing;
    }
    return new PendrilWindow(window);
}

PendrilWindow::PendrilWindow(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    // Auto-fill paints the palette's Window colour as the background, and that is the colour
    // `restyle` sets.
    m_window->setAutoFillBackground(true);
    m_window->installEventFilter(this);
    restyle();
}

bool PendrilWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::ApplicationPaletteChange:
        case QEvent::PaletteChange:
        case QEvent::Show:
            restyle();
            break;
        default:
            break;
        }
    }
    // Returning false lets every event go on to the window; the filter only watches.
    return false;
}

void PendrilWindow::restyle()
{
    const ColorScheme scheme = Theme::scheme();
    const QColor& surface = Theme::color(Theme::Role::surface, scheme);
    const QColor& tint = Theme::color(Theme::Role::solidPrimary, scheme);
    const QColor& onTint = Theme::color(Theme::Role::onSolidPrimary, scheme);
    QPalette palette = m_window->palette();
    // Matching colours alone could come from an inherited palette; `isBrushSet` also asks that the
    // window has set them itself, so a palette that only inherits them is still written.
    if (palette.color(QPalette::Active, QPalette::Window) == surface &&
        palette.color(QPalette::Active, QPalette::Highlight) == tint &&
        palette.isBrushSet(QPalette::Active, QPalette::Window)) {
        return;
    }
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, surface);
        palette.setColor(group, QPalette::Highlight, tint);
        palette.setColor(group, QPalette::HighlightedText, onTint);
    }
    m_window->setPalette(palette);
}

} // namespace pendril
