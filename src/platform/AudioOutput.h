#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace pendril {

// A stereo output stream that the system's audio thread pulls from: the ambient noise's way to
// the speakers. It is driven from the main thread, and no call waits on the sound system: asking
// it, opening the device and letting it go may take long (a sound server that does not answer),
// so that happens elsewhere and the outcome is told on the main thread. Between a stop (or a
// failed start) and the next start it holds no device and no sound system.
class AudioOutput {
public:
    // Frames asked of the render function per call (a device may ask for other amounts; the
    // output then calls it several times).
    static constexpr int bufferFrames = 1024;

    // Fills `frameCount` float samples into each buffer: buffer 0 left, buffer 1 right. Runs on
    // the audio thread, so it must not block, lock or allocate.
    using Render = std::function<void(int frameCount, std::span<float* const> buffers)>;
    // The default output's sample rate, 0 when it cannot be told.
    using RateAnswer = std::function<void(double sampleRate)>;
    // How a start ended: none when the stream runs, else the system's description of why not.
    using StartOutcome = std::function<void(const std::optional<QString>& problem)>;

    virtual ~AudioOutput() = default;

    // Asks the default output's sample rate; the answer comes on the main thread.
    virtual void askDeviceSampleRate(RateAnswer answer) = 0;
    // The stream's rate and its source; set once, before the first start.
    virtual void setSource(double sampleRate, Render render) = 0;

    // Opens the device and starts the stream; onStarted tells how that ended, unless a stop
    // came first. A failed start lets go of everything again, and then watches for a device
    // that may come.
    virtual void start() = 0;
    // Whether the stream runs or is starting.
    virtual bool isRunning() const = 0;
    // Stops the stream and lets go of the device and the sound system, and of any watch for a
    // device; the next start opens them anew.
    virtual void stop() = 0;
    // Applied to every sample from the next buffer on.
    virtual void setVolume(float volume) = 0;

    // Called on the main thread once a start has ended.
    StartOutcome onStarted;
    // Called on the main thread when the output hardware changed while the stream ran, or a
    // device may have come after a failed start. The stream is stopped by then; whoever still
    // wants sound starts it again.
    std::function<void()> onConfigurationChange;

protected:
    AudioOutput() = default;
    AudioOutput(const AudioOutput&) = default;
    AudioOutput& operator=(const AudioOutput&) = default;
};

// The desktop's default sound output.
std::unique_ptr<AudioOutput> makeSystemAudioOutput();

} // namespace pendril
