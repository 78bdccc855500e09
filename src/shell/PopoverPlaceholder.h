#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace pendril {

class AppModel;
class WindowCoordinator;

// The popover's content until the popover's views exist: the phase and the time left, start or
// pause, the main window and quit, so the timer runs from the tray.
class PopoverPlaceholder : public QWidget {
    Q_OBJECT

public:
    PopoverPlaceholder(AppModel& model, WindowCoordinator& windows, QWidget* parent = nullptr);

private:
    void showState();

    AppModel& m_model;
    QLabel* m_phase;
    QLabel* m_time;
    QPushButton* m_toggle;
};

} // namespace pendril
