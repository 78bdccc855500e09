#pragma once

#include "platform/FrontAppSource.h"

namespace pendril {

// A desktop that tells no one which app is in front (GNOME Shell on Wayland gives it only to its
// own extensions): never available.
class UnavailableFrontAppSource : public FrontAppSource {
public:
    using FrontAppSource::FrontAppSource;

    bool available() const override { return false; }
    RunningAppPtr frontmost() const override { return nullptr; }
};

} // namespace pendril
