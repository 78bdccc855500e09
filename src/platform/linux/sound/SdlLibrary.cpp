#include "SdlLibrary.h"

#include "platform/linux/self/DynamicLibrary.h"

namespace pendril {

SdlLibrary::Loaded SdlLibrary::load()
{
    DynamicLibrary library(QStringLiteral("SDL2-2.0"), 0);
    if (const std::optional<QString> error = library.open()) {
        return *error;
    }
    auto sdl = std::make_shared<SdlLibrary>();
    library.bind(sdl->setHint, "SDL_SetHint");
    library.bind(sdl->initSubSystem, "SDL_InitSubSystem");
    library.bind(sdl->quitSubSystem, "SDL_QuitSubSystem");
    library.bind(sdl->wasInit, "SDL_WasInit");
    library.bind(sdl->getError, "SDL_GetError");
    // Newer than the rest (2.24): without it the output's rate is simply not known.
    library.bind(sdl->getDefaultAudioInfo, "SDL_GetDefaultAudioInfo", false);
    library.bind(sdl->openAudioDevice, "SDL_OpenAudioDevice");
    library.bind(sdl->closeAudioDevice, "SDL_CloseAudioDevice");
    library.bind(sdl->pauseAudioDevice, "SDL_PauseAudioDevice");
    library.bind(sdl->getAudioDeviceStatus, "SDL_GetAudioDeviceStatus");
    library.bind(sdl->pumpEvents, "SDL_PumpEvents");
    library.bind(sdl->flushEvents, "SDL_FlushEvents");
    library.bind(sdl->peepEvents, "SDL_PeepEvents");
    // Newer than the rest (2.0.16): without it a thread that called SDL leaves its few bytes.
    library.bind(sdl->tlsCleanup, "SDL_TLSCleanup", false);
    if (const std::optional<QString> missing = library.missingFunctions()) {
        return *missing;
    }
    // Otherwise SDL takes SIGINT and SIGTERM from the application, whose quit path must run.
    sdl->setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return std::shared_ptr<const SdlLibrary>(std::move(sdl));
}

} // namespace pendril
