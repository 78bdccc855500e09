#pragma once

#include "platform/ExternalPlayer.h"

namespace pendril {

// A player that does not exist on this system: never installed, so nothing is ever asked of it.
class UnavailablePlayer : public ExternalPlayer {
public:
    bool isInstalled() const override { return false; }
    void open() override {}
    void play(const std::optional<QString>&) override {}
    void pause() override {}
};

} // namespace pendril
