#include "WindowFrame.h"

#include "platform/linux/x11/X11WindowState.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace pendril {

namespace {

// Long enough for a window manager that answers, short enough to go unnoticed where one is slow.
constexpr std::chrono::milliseconds askWait{200};

QMargins framedMargins(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

} // namespace

WindowFrame::WindowFrame(QWidget& window, std::function<void()> framed)
    : QObject(&window)
    , m_window(window)
    , m_framed(std::move(framed))
{
    window.installEventFilter(this);
}

QMargins WindowFrame::margins()
{
    // Made now if not yet: a platform that knows the frame before the window shows reports it
    // for the native window.
    m_window.winId();
    const QMargins seen = drawn(m_window);
    if (!seen.isNull()) {
        m_known = seen;
    }
    if (!m_known && !m_asked && QGuiApplication::platformName() == QStringLiteral("xcb")) {
        m_asked = true;
        if (const std::optional<QMargins> told =
                X11WindowState::frameExtents(m_window.winId(), askWait)) {
            // The window manager counts the X screen's pixels.
            const qreal ratio = std::max<qreal>(m_window.devicePixelRatioF(), 1);
            const auto logical = [ratio](int pixels) { return int(std::ceil(pixels / ratio)); };
            m_known = QMargins(logical(told->left()), logical(told->top()),
                               logical(told->right()), logical(told->bottom()));
        }
    }
    return m_known.value_or(QMargins());
}

QRect WindowFrame::frame()
{
    return m_window.geometry().marginsAdded(margins());
}

void WindowFrame::moveTo(const QPoint& topLeft)
{
    const QMargins assumed = margins();
    // A native window exists by now (margins() made it), so move() puts the window where its
    // frame as Qt knows it starts at the point.
    const QMargins counted = framedMargins(m_window);
    m_window.move(topLeft + QPoint(assumed.left() - counted.left(), assumed.top() - counted.top()));
}

QMargins WindowFrame::nativeFrame(const QWidget& window)
{
    // The native window's own: the widget's copy of the frame is brought up to date only by the
    // next move or resize, which a window manager keeping the window in place never sends.
    if (const QWindow* native = window.windowHandle()) {
        return native->frameMargins();
    }
    return framedMargins(window);
}

void WindowFrame::checkFramed()
{
    const QMargins now = drawn(m_window);
    if (now.isNull()) {
        // Not framed yet, or by a window manager that draws no frame.
        return;
    }
    m_awaitingFrame = false;
    const QMargins assumed = m_known.value_or(QMargins());
    m_known = now;
    if (now != assumed && m_framed) {
        // Placed on a frame that was not the window manager's: placed again once, after the
        // events of the framing are all in. Later moves are the user's.
        QMetaObject::invokeMethod(
            this, [this] { m_framed(); }, Qt::QueuedConnection);
    }
}

bool WindowFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window) {
        switch (event->type()) {
        case QEvent::Show:
            m_awaitingFrame = true;
            if (QWindow* native = m_window.windowHandle(); native != m_native) {
                m_native = native;
                if (native) {
                    native->installEventFilter(this);
                }
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
            // The window manager may activate the window before or after the events that
            // carry its frame: the wait ends on the frame, not on the activation.
            if (m_awaitingFrame) {
                checkFramed();
            }
            break;
        default:
            break;
        }
    } else if (watched == m_native && event->type() == QEvent::Expose && m_awaitingFrame) {
        checkFramed();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace pendril
