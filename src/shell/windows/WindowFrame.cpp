#include "WindowFrame.h"

#include "platform/linux/x11/X11WindowState.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>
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

// The window manager counts the X screen's pixels.
QMargins logicalFrame(const QMargins& pixels, const QWidget& window)
{
    const qreal ratio = std::max<qreal>(window.devicePixelRatioF(), 1);
    const auto logical = [ratio](int count) { return int(std::ceil(count / ratio)); };
    return {logical(pixels.left()), logical(pixels.top()), logical(pixels.right()),
            logical(pixels.bottom())};
}

// A frame has no side smaller than nothing: one that has was measured half built.
bool isFrame(const QMargins& margins)
{
    return !margins.isNull() && margins.left() >= 0 && margins.top() >= 0 && margins.right() >= 0 &&
           margins.bottom() >= 0;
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
    if (const QMargins seen = drawn(m_window); isFrame(seen)) {
        m_known = seen;
    }
    if (!m_known && !m_asked && QGuiApplication::platformName() == QStringLiteral("xcb")) {
        m_asked = true;
        if (const std::optional<QMargins> told =
                X11WindowState::frameExtents(m_window.winId(), askWait)) {
            m_known = logicalFrame(*told, m_window);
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
    const QWindow* native = window.windowHandle();
    if (native == nullptr) {
        return framedMargins(window);
    }
    if (X11WindowState::declaresFrames()) {
        // The window manager's word. Qt measures the window's parent instead, which a window
        // manager framing the window again at a re-show has made but not yet sized or placed.
        const std::optional<QMargins> declared = X11WindowState::declaredFrame(native->winId());
        return declared ? logicalFrame(*declared, window) : QMargins();
    }
    // The native window's own: the widget's copy of the frame is brought up to date only by the
    // next move or resize, which a window manager keeping the window in place never sends.
    return native->frameMargins();
}

void WindowFrame::checkFramed()
{
    const QMargins now = drawn(m_window);
    if (!isFrame(now)) {
        // Not framed yet, or by a window manager that draws no frame.
        return;
    }
    m_awaitingFrame = false;
    const QMargins assumed = m_known.value_or(QMargins());
    m_known = now;
    if (now != assumed && m_framed) {
        // Placed on a frame that was not the window manager's: placed again once, after the
        // events of the framing are all in, where it was meant to go. Where the window is now
        // may be a step of the framing (the window manager's new frame still at the screen's
        // corner). Later moves are the user's.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_meant) {
                    moveTo(*m_meant);
                }
                m_framed();
            },
            Qt::QueuedConnection);
    }
}

bool WindowFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window) {
        switch (event->type()) {
        case QEvent::Show: {
            m_awaitingFrame = true;
            // Where the window was placed, on the frame it was placed on: a hidden window keeps
            // what it was asked for until now.
            const QMargins assumed = m_known.value_or(QMargins());
            m_meant = m_window.geometry().topLeft() - QPoint(assumed.left(), assumed.top());
            if (QWindow* native = m_window.windowHandle(); native != m_native) {
                m_native = native;
                if (native) {
                    native->installEventFilter(this);
                }
            }
            break;
        }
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
