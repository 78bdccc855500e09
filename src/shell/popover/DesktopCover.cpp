/*
 * Covers the whole desktop with a clear, frameless window that takes no focus and turns each press
 * on it into pressed(). cover() sizes the window to the bounding rectangle of every screen and
 * shows it; Show marks it as a desktop window left out of taskbars and pagers. uncover() hides it
 * and starts a zero-delay single-shot timer, which frees the native window only if it is still
 * hidden then.
 */
#include "DesktopCover.h"

#include "platform/linux/x11/X11WindowState.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

namespace pendril {

DesktopCover::DesktopCover(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint |
                          Qt::WindowDoesNotAcceptFocus)
{
    setWindowTitle(QStringLiteral("Pendril"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    m_release.setSingleShot(true);
    connect(&m_release, &QTimer::timeout, this, [this] {
        // A cover() before the timer fires leaves the window visible, and this check then keeps
        // it.
        if (!isVisible() && testAttribute(Qt::WA_WState_Created)) {
            destroy();
        }
    });
}

void DesktopCover::cover()
{
    m_release.stop();
    QRect all;
    for (const QScreen* screen : QGuiApplication::screens()) {
        // Two 1920x1080 screens side by side give (0,0) 3840x1080.
        all |= screen->geometry();
    }
    setGeometry(all);
    show();
}

void DesktopCover::uncover()
{
    if (!isVisible()) {
        return;
    }
    hide();
    // Zero delay: destroy() runs once control is back in the event loop.
    m_release.start(0);
}

bool DesktopCover::event(QEvent* event)
{
    // Sent before the window is mapped: a desktop window stays below the others, and no window
    // list shows it.
    if (event->type() == QEvent::Show) {
        X11WindowState::markAsDesktop(winId());
        X11WindowState::skipTaskbarAndPager(winId());
    }
    return QWidget::event(event);
}

void DesktopCover::mousePressEvent(QMouseEvent* event)
{
    // Accepted, so the press goes no further than this window.
    event->accept();
    emit pressed();
}

void DesktopCover::paintEvent(QPaintEvent*)
{
    // Nothing: the desktop shows through.
}

} // namespace pendril
