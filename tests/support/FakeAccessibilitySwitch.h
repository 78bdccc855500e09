#pragma once

#include "platform/AccessibilitySwitch.h"

namespace pendril::test {

// An accessibility switch moved by hand; switching on succeeds at once, or fails with
// `failure` while it is set. Counts the requests.
class FakeAccessibilitySwitch : public AccessibilitySwitch {
public:
    bool on = false;
    std::optional<QString> failure;
    int requests = 0;

    bool isOn() const override { return on; }
    void switchOn(std::function<void(const std::optional<QString>& error)> done) override
    {
        ++requests;
        if (failure) {
            done(failure);
            return;
        }
        set(true);
        done(std::nullopt);
    }

    void set(bool value)
    {
        if (value != on) {
            on = value;
            emit changed();
        }
    }
};

} // namespace pendril::test
