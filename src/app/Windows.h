#pragma once

#include "app/Pane.h"

namespace pendril {

// Opens the main window on a pane. The views ask through this, so they need not know the window
// or who owns it; absent where no window exists (a view drawn alone), and then they do nothing.
class Windows {
public:
    virtual ~Windows() = default;

    // Selects the pane (only when it differs) and brings the window forward.
    virtual void show(Pane pane) = 0;
    // Opens the window on a settings pane: the selected one, else "General".
    virtual void showSettings() = 0;

protected:
    Windows() = default;
    Windows(const Windows&) = default;
    Windows& operator=(const Windows&) = default;
};

} // namespace pendril
