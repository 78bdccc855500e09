#pragma once

#include "platform/EventSounds.h"

// The library's own type, declared as it declares it, so this header needs none of its headers.
using ca_context = struct ca_context;

namespace pendril {

// Event sounds through libcanberra. The context is made at the first sound, so a program that
// never plays one never connects to the sound server.
class CanberraEventSounds : public EventSounds {
public:
    CanberraEventSounds() = default;
    ~CanberraEventSounds() override;
    CanberraEventSounds(const CanberraEventSounds&) = delete;
    CanberraEventSounds& operator=(const CanberraEventSounds&) = delete;

    std::optional<QString> play(const QString& eventID) override;

private:
    ca_context* m_context = nullptr;
};

} // namespace pendril
