#pragma once

#include <QString>

#include <SDL.h>
#include <memory>
#include <variant>

namespace pendril {

// The SDL functions the sound output calls, typed as SDL declares them and looked up in the
// library at the first sound, so that a run that never plays ambient noise never maps SDL or
// the sound libraries it loads.
struct SdlLibrary {
    decltype(&SDL_SetHint) setHint = nullptr;
    decltype(&SDL_InitSubSystem) initSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) quitSubSystem = nullptr;
    decltype(&SDL_WasInit) wasInit = nullptr;
    decltype(&SDL_GetError) getError = nullptr;
    // Null in an SDL older than 2.24.
    decltype(&SDL_GetDefaultAudioInfo) getDefaultAudioInfo = nullptr;
    decltype(&SDL_OpenAudioDevice) openAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) closeAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) pauseAudioDevice = nullptr;
    decltype(&SDL_GetAudioDeviceStatus) getAudioDeviceStatus = nullptr;
    decltype(&SDL_PumpEvents) pumpEvents = nullptr;
    decltype(&SDL_FlushEvents) flushEvents = nullptr;
    decltype(&SDL_PeepEvents) peepEvents = nullptr;
    // Frees what SDL keeps for the calling thread (its error text). Null in an SDL older than
    // 2.0.16.
    decltype(&SDL_TLSCleanup) tlsCleanup = nullptr;

    // The functions, or why they cannot be had (no such library, or one without them).
    using Loaded = std::variant<std::shared_ptr<const SdlLibrary>, QString>;

    // Opens the system's SDL 2 ("libSDL2-2.0.so.0").
    static Loaded load();
};

} // namespace pendril
