#pragma once

#include "platform/AudioOutput.h"

#include <QObject>
#include <QTimer>

#include <SDL.h>
#include <atomic>
#include <vector>

namespace pendril {

// The default sound output through SDL's audio callback. SDL's interleaved float buffer is
// filled from the render function's two channels through scratch buffers made when the device
// opens; the callback never locks, allocates or logs. Device hot-plug events are read on the
// main thread and reported as configuration changes.
class SdlAudioOutput : public QObject, public AudioOutput {
    Q_OBJECT

public:
    explicit SdlAudioOutput(QObject* parent = nullptr);
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    double deviceSampleRate() const override { return m_deviceSampleRate; }
    void setSource(double sampleRate, Render render) override;
    void start() override;
    bool isRunning() const override;
    void pause() override;
    void setVolume(float volume) override;

private:
    static void fill(void* userdata, Uint8* stream, int length);

    // Whether the audio subsystem is up, bringing it up when it is not.
    bool initAudio(QString* error);
    void openDevice();
    void closeDevice();
    void readDeviceEvents();

    bool m_eventsReady = false;
    bool m_audioReady = false;
    double m_deviceSampleRate = 0;
    double m_sampleRate = 44'100;
    Render m_render;
    SDL_AudioDeviceID m_device = 0;
    // Owned by the audio thread while the device is open.
    std::vector<float> m_left;
    std::vector<float> m_right;
    std::atomic<float> m_volume{1.0f};
    QTimer m_eventTimer;

    static_assert(std::atomic<float>::is_always_lock_free);
};

} // namespace pendril
