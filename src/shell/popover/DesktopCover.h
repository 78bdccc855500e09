#pragma once

#include <QTimer>
#include <QWidget>

namespace pendril {

// A clear window spread over the whole desktop and kept below every other window, while the
// popover is open, on desktops where a click on the bare desktop neither moves the focus nor
// reaches the program (GNOME's and KWin's Wayland sessions, where the program runs through
// XWayland): such a click lands here instead. It takes no focus and draws nothing; the click only
// closes the popover.
class DesktopCover : public QWidget {
    Q_OBJECT

public:
    explicit DesktopCover(QWidget* parent = nullptr);

    // Spreads over every screen and shows, below the other windows.
    void cover();
    // Hides; the native window and its buffer (four bytes a pixel of the whole desktop) are
    // given back once control is back in the event loop, never inside one of its own events.
    void uncover();

signals:
    void pressed();

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_release;
};

} // namespace pendril
