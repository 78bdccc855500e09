#pragma once

#include <functional>
#include <memory>
#include <span>
#include <stdexcept>

namespace pendril {

// An output that cannot start; what() is the system's description.
class AudioOutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A stereo output stream that the system's audio thread pulls from: the ambient noise's way to
// the speakers. Everything but the render function runs on the main thread. Between a stop (or
// a failed start) and the next start it holds no device and no sound system.
class AudioOutput {
public:
    // Frames asked of the render function per call (a device may ask for other amounts; the
    // output then calls it several times).
    static constexpr int bufferFrames = 1024;

    // Fills `frameCount` float samples into each buffer: buffer 0 left, buffer 1 right. Runs on
    // the audio thread, so it must not block, lock or allocate.
    using Render = std::function<void(int frameCount, std::span<float* const> buffers)>;

    virtual ~AudioOutput() = default;

    // The default output's sample rate, 0 when it cannot be told.
    virtual double deviceSampleRate() = 0;
    // The stream's rate and its source; set once, before the first start.
    virtual void setSource(double sampleRate, Render render) = 0;

    // Opens the device and starts the stream; throws AudioOutputError when it cannot, having
    // let go of everything again. After a failure it watches for a device that may come.
    virtual void start() = 0;
    virtual bool isRunning() const = 0;
    // Stops the stream and lets go of the device and the sound system, and of any watch for a
    // device; the next start opens them anew.
    virtual void stop() = 0;
    // Applied to every sample from the next buffer on.
    virtual void setVolume(float volume) = 0;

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
