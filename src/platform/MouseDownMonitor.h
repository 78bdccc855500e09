#pragma once

#include <QObject>

#include <memory>

namespace pendril {

// Tells of mouse-button presses anywhere on the desktop, in other programs' windows, on panels
// and on the bare desktop too, while it watches: what a click elsewhere is made of where the
// window manager does not move the focus for it.
class MouseDownMonitor : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether presses can be watched here at all.
    virtual bool available() const = 0;
    // Costs nothing while off: the program hears of no press.
    virtual void setWatching(bool watching) = 0;
    // Tells at once of the presses that have come but not been told yet, for a caller that must
    // know whether a press came before an event of another source.
    virtual void readPending() {}

signals:
    // A left, middle or right button (not a wheel) went down.
    void mouseDown();
};

// The X server's presses where the program's windows are X windows (an X11 session, or XWayland
// in a Wayland one: a press on a Wayland window reaches no X client then); none elsewhere.
std::unique_ptr<MouseDownMonitor> makeSystemMouseDownMonitor();

} // namespace pendril
