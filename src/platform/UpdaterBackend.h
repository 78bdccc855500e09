#pragma once

#include <functional>

namespace pendril {

// A self-update framework as the update bridge drives it. The framework reports back through
// the bridge's own reminder methods.
class UpdaterBackend {
public:
    virtual ~UpdaterBackend() = default;

    virtual bool automaticallyChecks() const = 0;
    virtual void setAutomaticallyChecks(bool enabled) = 0;
    // Whether a check can start now.
    virtual bool canCheckForUpdates() const = 0;
    // Calls the handler once at once and again whenever canCheckForUpdates() may have changed.
    virtual void observeCanCheckForUpdates(std::function<void()> handler) = 0;
    // A check the user asked for.
    virtual void checkForUpdates() = 0;

protected:
    UpdaterBackend() = default;
    UpdaterBackend(const UpdaterBackend&) = default;
    UpdaterBackend& operator=(const UpdaterBackend&) = default;
};

} // namespace pendril
