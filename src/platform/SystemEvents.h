#pragma once

#include <QObject>

namespace pendril {

// The machine's comings and goings that make the user away: system sleep, display sleep and the
// screen lock. Each signal comes on the main thread and only on a change (no "did wake" without
// a "will sleep" before it).
class SystemEvents : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Some of these can only be polled (the screens' sleep on X11): they are watched only while
    // someone says it needs them, and brought up to date when the watch begins. Sources that
    // report by themselves ignore it.
    virtual void setScreensWatched(bool /*watched*/) {}

signals:
    void willSleep();
    void didWake();
    void screensDidSleep();
    void screensDidWake();
    void screenLocked();
    void screenUnlocked();
};

} // namespace pendril
