#include "music/NoiseSynth.h"

#include <bit>
#include <cmath>

namespace pendril {

std::optional<NoiseKind> noiseKindFromRaw(int raw)
{
    if (raw < 0 || raw > 3) {
        return std::nullopt;
    }
    return static_cast<NoiseKind>(raw);
}

float NoiseVoice::uniform()
{
    std::uint64_t x = rng;
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    rng = x;
    // 24 bits fit a float's mantissa, so the quotient is exact.
    return static_cast<float>(x >> 40) / 16777216.0f;
}

float NoiseVoice::white()
{
    return signedDraw() * 0.16f;
}

float NoiseVoice::pink()
{
    const float s = signedDraw();
    b0 = 0.99886f * b0 + 0.0555179f * s;
    b1 = 0.99332f * b1 + 0.0750759f * s;
    b2 = 0.969f * b2 + 0.153852f * s;
    b3 = 0.8665f * b3 + 0.3104856f * s;
    b4 = 0.55f * b4 + 0.5329522f * s;
    b5 = -0.7616f * b5 - 0.016898f * s;
    const float sum = b0 + b1 + b2 + b3 + b4 + b5 + b6 + 0.5362f * s;
    b6 = 0.115926f * s;
    return sum * 0.05f;
}

float NoiseVoice::brownNoise()
{
    brown = (brown + 0.02f * signedDraw()) / 1.02f;
    return (brown * 3.5f) * 0.8f;
}

float NoiseVoice::rain(float sampleRate)
{
    const float r = sampleRate;

    // The loudness wanders towards a new target every 1.5 to 3.5 seconds.
    intensityCountdown -= 1;
    if (intensityCountdown < 1) {
        intensityTarget = 0.75f + 0.45f * uniform();
        intensityCountdown = static_cast<qint32>(r * (1.5f + 2.0f * uniform()));
    }
    intensity = intensity + (intensityTarget - intensity) / (r * 1.2f);

    // A band of white noise.
    hissLow = hissLow + (signedDraw() - hissLow) * 0.4f;
    hissBase = hissBase + (hissLow - hissBase) * 0.02f;
    const float hiss = hissLow - hissBase;

    brown = (brown + 0.02f * signedDraw()) / 1.02f;

    // About 40 drops a second at full intensity; the exponential runs only when one starts.
    if (uniform() < (40.0f / r) * intensity) {
        dropEnvelope = 0.3f + 0.7f * uniform();
        const float tau = 0.002f + 0.01f * uniform();
        dropDecay = std::exp(-1.0f / (r * tau));
    }
    const float s = signedDraw();
    const float drop = dropEnvelope * (s - dropPrevious);
    dropPrevious = s;
    dropEnvelope = dropEnvelope * dropDecay;

    return ((intensity * (hiss * 0.2f)) + ((brown * 3.5f) * 0.45f) + (drop * 0.12f)) * 1.4f;
}

NoiseSynth::NoiseSynth(float sampleRate)
    : m_sampleRate(sampleRate)
{
    m_left.rng = leftSeed;
    m_right.rng = rightSeed;
}

void NoiseSynth::setTargetGain(float gain)
{
    targetGainBits.store(std::bit_cast<std::uint32_t>(gain), std::memory_order_relaxed);
}

void NoiseSynth::setKind(NoiseKind kind)
{
    kindRaw.store(static_cast<int>(kind), std::memory_order_relaxed);
}

namespace {

float sampleOf(NoiseKind kind, NoiseVoice& voice, float sampleRate)
{
    switch (kind) {
    case NoiseKind::white:
        return voice.white();
    case NoiseKind::pink:
        return voice.pink();
    case NoiseKind::brown:
        return voice.brownNoise();
    case NoiseKind::rain:
        break;
    }
    return voice.rain(sampleRate);
}

} // namespace

void NoiseSynth::render(int frameCount, std::span<float* const> buffers) noexcept
{
    // Read once, so a change made during this call is heard from the next one.
    const NoiseKind kind =
        noiseKindFromRaw(kindRaw.load(std::memory_order_relaxed)).value_or(NoiseKind::rain);
    const float target = std::bit_cast<float>(targetGainBits.load(std::memory_order_relaxed));

    float* const left = buffers.size() >= 1 ? buffers[0] : nullptr;
    float* const right = buffers.size() >= 2 ? buffers[1] : nullptr;
    // A time constant of half a second.
    const float k = 1.0f / (0.5f * m_sampleRate);

    for (int frame = 0; frame < frameCount; ++frame) {
        m_gain = m_gain + k * (target - m_gain);
        if (left) {
            left[frame] = sampleOf(kind, m_left, m_sampleRate) * m_gain;
        }
        if (right) {
            right[frame] = sampleOf(kind, m_right, m_sampleRate) * m_gain;
        }
    }
}

} // namespace pendril
