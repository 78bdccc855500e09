#pragma once

#include "platform/UpdaterBackend.h"

#include <QList>

#include <functional>

namespace pendril::test {

// A self-update framework that records what the update bridge does with it. Tests change
// canCheck and call observer() as the framework would.
class FakeUpdaterBackend : public UpdaterBackend {
public:
    bool automatic = true;
    bool canCheck = true;
    // Every value written to the automatic-check preference, in order.
    QList<bool> automaticWrites;
    int checks = 0;
    std::function<void()> observer;

    bool automaticallyChecks() const override { return automatic; }
    void setAutomaticallyChecks(bool enabled) override
    {
        automatic = enabled;
        automaticWrites << enabled;
    }
    bool canCheckForUpdates() const override { return canCheck; }
    void observeCanCheckForUpdates(std::function<void()> handler) override
    {
        observer = std::move(handler);
        observer();
    }
    void checkForUpdates() override { ++checks; }
};

} // namespace pendril::test
