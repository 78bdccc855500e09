#pragma once

#include "SdlLibrary.h"
#include "SoundDeviceWatch.h"
#include "platform/AudioOutput.h"
#include "platform/Worker.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace pendril {

// The default sound output through SDL's audio callback. SDL itself is loaded at the first
// start, and its sound system is up only while the stream runs: a stop or a failed start shuts
// it down, with its device scans and threads. Every SDL call runs on a worker of its own, one at
// a time in the order asked: bringing the sound system up and opening a device can take seconds
// where a sound server does not answer, and the main thread never waits on that. SDL's
// interleaved float buffer is filled from the render function's two channels through scratch
// buffers made when the device opens; the callback never locks, allocates or logs. While the
// stream runs, SDL's device events are read every so often; after a failed start, the device
// folders are watched instead. Either reports a configuration change.
class SdlAudioOutput : public QObject, public AudioOutput {
    Q_OBJECT

public:
    using Loader = std::function<SdlLibrary::Loaded()>;

    // How often SDL's device events are read while the stream runs; a device change is heard
    // within this time.
    static constexpr int eventPollMilliseconds = 500;

    // `worker` runs the SDL calls (none: a thread of its own, made at the first).
    explicit SdlAudioOutput(Loader loader = &SdlLibrary::load,
                            SoundDeviceWatch::Places devices = SoundDeviceWatch::Places::system(),
                            std::unique_ptr<Worker> worker = nullptr, QObject* parent = nullptr);
    // Lets go of the device and SDL's sound system, waiting for the worker to finish.
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    // Brings the sound system up to ask it, unless the stream runs, and down again.
    void askDeviceSampleRate(RateAnswer answer) override;
    void setSource(double sampleRate, Render render) override;
    void start() override;
    bool isRunning() const override { return m_running; }
    void stop() override;
    void setVolume(float volume) override;

    // Waits until the SDL calls asked so far are done; their outcomes are still told later,
    // through the event loop.
    void waitForWorker();
    // As of the last SDL call done (read after waitForWorker): whether SDL's sound system is up,
    // as SDL itself tells (false while SDL is not loaded), whether a device is open and playing,
    // and whether this output has loaded SDL.
    bool isSoundSystemUp() const;
    bool isPlaying() const;
    bool hasLoadedLibrary() const { return m_sdl != nullptr; }
    // Whether device changes are being watched, one way or the other.
    bool isWatchingDevices() const;

private:
    static void fill(void* userdata, Uint8* stream, int length);

    // On the worker. Each throws AudioOutputError with SDL's words when it fails.
    void bringUp();
    void openDevice();
    QString sdlError() const;
    // Closes the device and shuts the sound system down.
    void shutDown();
    // Whether a device event since the last look changes the output.
    bool deviceChanged();

    // On the main thread.
    void readDeviceEvents();
    void configurationChanged();

    // Whether the stream was asked to run and has not failed; on the main thread.
    bool m_running = false;
    // Counts starts and stops, so that the outcome of a start overtaken by a stop is dropped.
    quint64 m_round = 0;
    QTimer m_eventTimer;
    SoundDeviceWatch m_deviceWatch;

    // Touched only by the worker's jobs, one at a time.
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

    // Last: it goes first, after its jobs have run.
    std::unique_ptr<Worker> m_worker;

    static_assert(std::atomic<float>::is_always_lock_free);
};

} // namespace pendril
