#pragma once

#include <QWidget>

namespace pendril {

// The program's one main window. Closing only hides it: the same window, with its state, comes
// back the next time it is shown. Holds a stand-in until the window's views exist.
class MainWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize contentSize{900, 660};
    static constexpr QSize minimumContentSize{820, 560};

    explicit MainWindow(QWidget* parent = nullptr);

signals:
    // The window is about to close (it is still shown when this is sent).
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace pendril
