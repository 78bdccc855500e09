#pragma once

#include "SdlLibrary.h"
#include "SoundDeviceWatch.h"
#include "platform/AudioOutput.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace pendril {

// The default sound output through SDL's audio callback. SDL itself is loaded at the first
// start, and its sound system is up only while the stream runs: a stop or a failed start shuts
// it down, with its device scans and threads. SDL's interleaved float buffer is filled from the
// render function's two channels through scratch buffers made when the device opens; the
// callback never locks, allocates or logs. While the stream runs, SDL's device events are read
// on the main thread; after a failed start, the device folders are watched instead. Either
// reports a configuration change.
class SdlAudioOutput : public QObject, public AudioOutput {
    Q_OBJECT

public:
    using Loader = std::function<SdlLibrary::Loaded()>;

    // How often SDL's device events are read while the stream runs; a device change is heard
    // within this time.
    static constexpr int eventPollMilliseconds = 500;

    explicit SdlAudioOutput(Loader loader = &SdlLibrary::load,
                            SoundDeviceWatch::Places devices = SoundDeviceWatch::Places::system(),
                            QObject* parent = nullptr);
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    // Brings the sound system up to ask it, unless the stream runs, and down again.
    double deviceSampleRate() override;
    void setSource(double sampleRate, Render render) override;
    void start() override;
    bool isRunning() const override;
    void stop() override;
    void setVolume(float volume) override;

    // Whether SDL's sound system is up, as SDL itself tells; false while SDL is not loaded.
    bool isSoundSystemUp() const;
    // Whether device changes are being watched, one way or the other.
    bool isWatchingDevices() const;
    // Whether this output has loaded SDL.
    bool hasLoadedLibrary() const { return m_sdl != nullptr; }

private:
    static void fill(void* userdata, Uint8* stream, int length);

    // Each throws AudioOutputError with SDL's words when it fails.
    void bringUp();
    void openDevice();
    QString sdlError() const;
    // Closes the device and shuts the sound system down.
    void shutDown();
    void readDeviceEvents();
    void configurationChanged();

    Loader m_loader;
    std::shared_ptr<const SdlLibrary> m_sdl;
    bool m_up = false;
    double m_sampleRate = 44'100;
    Render m_render;
    SDL_AudioDeviceID m_device = 0;
    // Owned by the audio thread while the device is open.
    std::vector<float> m_left;
    std::vector<float> m_right;
    std::atomic<float> m_volume{1.0f};
    QTimer m_eventTimer;
    SoundDeviceWatch m_deviceWatch;

    static_assert(std::atomic<float>::is_always_lock_free);
};

} // namespace pendril
