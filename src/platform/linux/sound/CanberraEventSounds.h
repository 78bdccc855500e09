#pragma once

#include "platform/EventSounds.h"

#include <functional>
#include <memory>
#include <variant>

// The library's own type, declared as it declares it, so this header needs none of its headers.
using ca_context = struct ca_context;

namespace pendril {

struct CanberraLibrary;

// Event sounds through libcanberra. The library is loaded and the context made at the first
// sound, so a program that never plays one never maps the library nor connects to the sound
// server.
class CanberraEventSounds : public EventSounds {
public:
    // The library's functions, or why they cannot be had.
    using Loaded = std::variant<std::shared_ptr<const CanberraLibrary>, QString>;
    using Loader = std::function<Loaded()>;

    // By default, the system's library.
    explicit CanberraEventSounds(Loader loader = {});
    ~CanberraEventSounds() override;
    CanberraEventSounds(const CanberraEventSounds&) = delete;
    CanberraEventSounds& operator=(const CanberraEventSounds&) = delete;

    std::optional<QString> play(const QString& eventID) override;

    bool hasLoadedLibrary() const { return m_canberra != nullptr; }

private:
    Loader m_loader;
    std::shared_ptr<const CanberraLibrary> m_canberra;
    ca_context* m_context = nullptr;
};

} // namespace pendril
