#pragma once

#include "platform/SystemEvents.h"

namespace pendril::test {

// System events moved by hand; like the real sources it reports only changes, so a test that
// repeats a state sees what the program would see.
class FakeSystemEvents : public SystemEvents {
public:
    // Whether someone watches the screens' sleep now, and how often a watch began.
    bool screensWatched = false;
    int screenWatches = 0;

    void setScreensWatched(bool watched) override
    {
        screenWatches += watched && !screensWatched ? 1 : 0;
        screensWatched = watched;
    }

    void setAsleep(bool on)
    {
        change(m_asleep, on, &SystemEvents::willSleep, &SystemEvents::didWake);
    }
    void setScreensAsleep(bool on)
    {
        change(m_screensAsleep, on, &SystemEvents::screensDidSleep, &SystemEvents::screensDidWake);
    }
    void setLocked(bool on)
    {
        change(m_locked, on, &SystemEvents::screenLocked, &SystemEvents::screenUnlocked);
    }

private:
    void change(bool& state, bool on, void (SystemEvents::*onSignal)(),
                void (SystemEvents::*offSignal)())
    {
        if (state == on) {
            return;
        }
        state = on;
        emit(this->*(on ? onSignal : offSignal))();
    }

    bool m_asleep = false;
    bool m_screensAsleep = false;
    bool m_locked = false;
};

} // namespace pendril::test
