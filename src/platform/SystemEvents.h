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

signals:
    void willSleep();
    void didWake();
    void screensDidSleep();
    void screensDidWake();
    void screenLocked();
    void screenUnlocked();
};

} // namespace pendril
