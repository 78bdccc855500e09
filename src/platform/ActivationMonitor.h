#pragma once

#include <QObject>

#include <memory>

namespace pendril {

// Tells, while it watches, which window the desktop made the active one each time that changes:
// another program coming to the front even where the program's own focus shows nothing of it
// (its window never got the focus, or the focus went to a window its display server cannot see).
class ActivationMonitor : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether the desktop tells it at all.
    virtual bool available() const = 0;
    // Costs nothing while off; watching starts from the window active at that moment.
    virtual void setWatching(bool watching) = 0;
    // Asks the window manager to make `window` active for the user's act at `userTime` (the
    // display server's time of the click or key). A window manager that keeps windows from
    // taking the focus without a user's act compares that time with the user's last one: an
    // act the program heard of only over the bus reaches the toolkit with no time of its own.
    virtual void activate(quint64 window, quint32 userTime) = 0;

signals:
    // The native id of the window now active; 0 when the desktop names none (through XWayland:
    // a Wayland window took the focus). Told only on a change.
    void activeWindowChanged(quint64 window);
};

// The window manager's record of the active window where the program's windows are X windows
// (an X11 session, or XWayland in a Wayland one); none elsewhere.
std::unique_ptr<ActivationMonitor> makeSystemActivationMonitor();

} // namespace pendril
