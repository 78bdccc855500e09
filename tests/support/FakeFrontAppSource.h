#pragma once

#include "platform/FrontAppSource.h"

namespace pendril::test {

// A front-app source moved by hand: activate() puts an app in front and reports it, clear()
// leaves none in front.
class FakeFrontAppSource : public FrontAppSource {
public:
    bool isAvailable = true;
    RunningAppPtr front;
    QList<RunningAppPtr> running;

    bool available() const override { return isAvailable; }
    RunningAppPtr frontmost() const override { return isAvailable ? front : nullptr; }
    QList<RunningAppPtr> runningApps() override
    {
        return isAvailable ? running : QList<RunningAppPtr>();
    }

    void activate(const RunningAppPtr& app)
    {
        front = app;
        emit appActivated(app);
    }

    // No app's window in front any more (the bare desktop).
    void clear()
    {
        front.reset();
        emit frontCleared();
    }

    // Whether anyone holds an interest in the source now.
    bool following() const { return followed(); }
};

} // namespace pendril::test
