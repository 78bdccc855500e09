#pragma once

#include <QWidget>

namespace pendril {

class AppModel;
class WindowCoordinator;

// The popover's content until its root view exists: the header, the status line, the timer
// section and the controls, in the column the root will give them, so the timer runs from the
// tray.
class PopoverPlaceholder : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 348;

    PopoverPlaceholder(AppModel& model, WindowCoordinator& windows, QWidget* parent = nullptr);
};

} // namespace pendril
