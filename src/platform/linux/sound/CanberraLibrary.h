#pragma once

#include <QString>

#include <canberra.h>
#include <memory>
#include <variant>

namespace pendril {

// The event-sound library's functions, typed as it declares them and looked up at the first
// sound, so that a run that never plays an end sound never maps it or what it pulls in.
struct CanberraLibrary {
    decltype(&ca_context_create) contextCreate = nullptr;
    decltype(&ca_context_destroy) contextDestroy = nullptr;
    decltype(&ca_context_change_props) contextChangeProps = nullptr;
    decltype(&ca_context_play) contextPlay = nullptr;
    decltype(&ca_strerror) errorText = nullptr;

    // The functions, or why they cannot be had.
    using Loaded = std::variant<std::shared_ptr<const CanberraLibrary>, QString>;

    // Opens the system's "libcanberra.so.0".
    static Loaded load();
};

} // namespace pendril
