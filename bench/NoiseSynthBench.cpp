// Ten seconds of 48 kHz stereo noise per kind, rendered in the audio callback's buffer size:
// the render path must stay far faster than real time so the audio thread never runs late.

#include "music/NoiseSynth.h"
#include "platform/AudioOutput.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace {

using namespace pendril;

constexpr int sampleRate = 48'000;
constexpr int seconds = 10;

void renderTenSeconds(benchmark::State& state)
{
    const auto kind = static_cast<NoiseKind>(state.range(0));
    NoiseSynth synth(static_cast<float>(sampleRate));
    synth.setKind(kind);
    synth.setTargetGain(1);
    std::vector<float> left(AudioOutput::bufferFrames), right(AudioOutput::bufferFrames);
    const std::array<float*, 2> buffers{left.data(), right.data()};
    constexpr int calls = sampleRate * seconds / AudioOutput::bufferFrames;

    for (auto _ : state) {
        for (int call = 0; call < calls; ++call) {
            synth.render(AudioOutput::bufferFrames, buffers);
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    // Seconds of audio per second of work: the real-time factor.
    state.counters["realtime"] = benchmark::Counter(double(calls) * AudioOutput::bufferFrames /
                                                        sampleRate * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
    state.SetLabel(kind == NoiseKind::rain    ? "rain"
                   : kind == NoiseKind::white ? "white"
                   : kind == NoiseKind::pink  ? "pink"
                                              : "brown");
}

BENCHMARK(renderTenSeconds)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace
