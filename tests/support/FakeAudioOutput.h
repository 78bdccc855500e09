#pragma once

#include "platform/AudioOutput.h"

#include <QString>

#include <array>
#include <vector>

namespace pendril::test {

// An output without a device: it records what it is told, answers at once, and render() pulls
// from its source as the audio thread would. Like the real one, it watches for a device after a
// failed start until the next start or stop.
class FakeAudioOutput : public AudioOutput {
public:
    double reportedSampleRate = 48'000;
    // The next starts fail with this text while it is set.
    QString failure;

    double sourceRate = 0;
    Render source;
    bool running = false;
    bool watchingForDevice = false;
    int starts = 0;
    int stops = 0;
    float volume = 1;

    void askDeviceSampleRate(RateAnswer answer) override { answer(reportedSampleRate); }
    void setSource(double sampleRate, Render render) override
    {
        sourceRate = sampleRate;
        source = std::move(render);
    }
    void start() override
    {
        ++starts;
        running = failure.isEmpty();
        watchingForDevice = !running;
        if (onStarted) {
            onStarted(running ? std::nullopt : std::optional<QString>(failure));
        }
    }
    bool isRunning() const override { return running; }
    void stop() override
    {
        ++stops;
        running = false;
        watchingForDevice = false;
    }
    void setVolume(float value) override { volume = value; }

    // The hardware changed (or a device came): the stream stops, then the owner hears of it.
    void changeConfiguration()
    {
        running = false;
        watchingForDevice = false;
        if (onConfigurationChange) {
            onConfigurationChange();
        }
    }

    // Pulls frames from the source into two channels; returns the left one.
    std::vector<float> render(int frames)
    {
        const auto count = static_cast<size_t>(frames);
        std::vector<float> left(count), right(count);
        const std::array<float*, 2> buffers{left.data(), right.data()};
        source(frames, buffers);
        return left;
    }
};

} // namespace pendril::test
