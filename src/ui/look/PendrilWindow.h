#pragma once

#include <QObject>

class QWidget;

namespace pendril {

// The main window's look: the surface colour as its background (the window manager's title bar
// stays) and the accent as the highlight; the panes' scroll areas let it show through
// (ScrollSurface). Follows scheme changes. Owned by the window it styles; the panes use
// MonoSwitch for their switches.
class PendrilWindow : public QObject {
    Q_OBJECT

public:
    // Styles `window` from now on; applying twice keeps one styler.
    static PendrilWindow* apply(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PendrilWindow(QWidget* window);

    void restyle();

    QWidget* m_window;
};

} // namespace pendril
