#pragma once

#include "ui/window/PendrilWindowView.h"

#include <QWidget>

namespace pendril {

// The program's one main window, hosting the window's views; its title follows the selected
// pane. Closing only hides it: the same window, with its state, comes back the next time it is
// shown. Held smaller than its least size (on a small screen), its content scrolls.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize contentSize = PendrilWindowView::idealContentSize;
    static constexpr QSize minimumContentSize = PendrilWindowView::minimumContentSize;

    explicit MainWindow(WindowEnvironment environment, QWidget* parent = nullptr);

    PendrilWindowView* view() const { return m_view; }
    // The least size the window asks of the desktop: the content's, except where the compositor
    // sizes windows itself.
    static QSize leastSize();

signals:
    // The window is about to close (it is still shown when this is sent).
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    PendrilWindowView* m_view;
};

} // namespace pendril
