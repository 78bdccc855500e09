#pragma once

namespace pendril {

// The desktop's small services around the timer: the end-of-phase event sounds, the user's
// Reduce Motion preference and the application's colour scheme.
class SystemServices {
public:
    // Which end-of-phase sound to play; the desktop's sound theme decides how it sounds.
    enum class Sound { focusEnded, breakEnded };
    // The colour scheme forced on the application; `system` follows the desktop.
    enum class ColorScheme { system, light, dark };

    virtual ~SystemServices() = default;

    // Plays nothing when the desktop has no sound server or event sounds are off.
    virtual void play(Sound sound) = 0;
    virtual bool reduceMotion() const = 0;
    // Without a GUI application object nothing happens.
    virtual void setColorScheme(ColorScheme scheme) = 0;

protected:
    SystemServices() = default;
    SystemServices(const SystemServices&) = default;
    SystemServices& operator=(const SystemServices&) = default;
};

} // namespace pendril
