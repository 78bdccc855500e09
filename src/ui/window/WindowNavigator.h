#pragma once

#include "app/Pane.h"

namespace pendril {

// What the window's panes may ask of the window's owner: open the window on a pane. The shell's
// window coordinator is the one in the program.
class WindowNavigator {
public:
    virtual ~WindowNavigator() = default;

    // Selects the pane (unless it is already selected) and brings the window forward.
    virtual void show(Pane pane) = 0;

protected:
    WindowNavigator() = default;
    WindowNavigator(const WindowNavigator&) = default;
    WindowNavigator& operator=(const WindowNavigator&) = default;
};

} // namespace pendril
