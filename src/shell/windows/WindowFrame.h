#pragma once

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <optional>

class QWidget;
class QWindow;

namespace pendril {

// The frame the window manager puts around one of the program's top-level windows, for placing
// the window, frame and all. Once the window has been framed it is the frame the window manager
// declares (X11), else the one Qt reports; before that the window manager is asked for it where
// it can say (X11); else no frame is assumed. A window placed before its frame was known is put
// back where it was placed, on the real frame, and gets `framed` once the window manager has
// framed it after a show, so it can be fitted again: whichever of the framing, the move, the
// expose and the activation reach the program first, and only once per show.
class WindowFrame : public QObject {
    Q_OBJECT

public:
    WindowFrame(QWidget& window, std::function<void()> framed);

    // The frame drawn around a window now, null while it has none: the native window's, unless
    // a test replaces it.
    std::function<QMargins(const QWidget& window)> drawn = nativeFrame;
    static QMargins nativeFrame(const QWidget& window);

    QMargins margins();
    // The window's frame on the screen: where the frame is, or will be once drawn.
    QRect frame();
    // Puts the frame's top-left corner at `topLeft`. Qt places a window's frame there only as far
    // as it knows the frame; the rest of it is added here.
    void moveTo(const QPoint& topLeft);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Ends the wait for the frame once the platform has one, placing the window again where it
    // was placed on another.
    void checkFramed();

    QWidget& m_window;
    // The native window, watched for its exposure: the window manager has framed the window by
    // then, even where nothing moved.
    QPointer<QWindow> m_native;
    std::function<void()> m_framed;
    // The last frame seen or told, in logical pixels.
    std::optional<QMargins> m_known;
    // The frame's top-left corner as the window was shown.
    std::optional<QPoint> m_meant;
    bool m_asked = false;
    bool m_awaitingFrame = false;
};

} // namespace pendril
