#pragma once

#include "platform/SystemEvents.h"

namespace pendril {

// The machine's comings and goings on a Linux desktop: sleep and the screen lock from logind and
// the screensaver, the screens' sleep from the X server's power management.
class DesktopSystemEvents : public SystemEvents {
    Q_OBJECT

public:
    explicit DesktopSystemEvents(QObject* parent = nullptr);

    void setScreensWatched(bool watched) override;

private:
    class DpmsScreenWatcher* m_screens;
};

} // namespace pendril
