#pragma once

#include <QtGlobal>

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>

namespace pendril {

// The kinds of ambient noise, numbered like the ambient-sound setting's cases.
enum class NoiseKind : int { rain = 0, white = 1, pink = 2, brown = 3 };

// The kind with that raw value, or none outside 0...3.
std::optional<NoiseKind> noiseKindFromRaw(int raw);

// One channel's generator: its own random sequence and the filter states of every kind. The
// states survive a change of kind, so switching never clicks back to zero.
struct NoiseVoice {
    std::uint64_t rng = 0;
    float b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    // Shared by the brown kind and the rain's rumble.
    float brown = 0;
    float hissLow = 0, hissBase = 0;
    float dropEnvelope = 0, dropDecay = 0, dropPrevious = 0;
    float intensity = 1, intensityTarget = 1;
    qint32 intensityCountdown = 0;

    // One step of the xorshift generator, then its top 24 bits as u in [0, 1).
    float uniform();
    // 2u - 1, in [-1, 1).
    float signedDraw() { return 2.0f * uniform() - 1.0f; }

    float white();
    float pink();
    float brownNoise();
    float rain(float sampleRate);
};

// Renders the ambient noise on the audio thread. The owner steers it only through the two
// atomic cells; everything else belongs to the thread that renders, so a render never locks,
// allocates or touches state outside this object.
class NoiseSynth {
public:
    static constexpr std::uint64_t leftSeed = 0x9E3779B97F4A7C15;
    static constexpr std::uint64_t rightSeed = 0xD1B54A32D192ED03;

    explicit NoiseSynth(float sampleRate);

    // Written by the owner with relaxed stores, read once per render.
    std::atomic<int> kindRaw{0};
    std::atomic<std::uint32_t> targetGainBits{0};

    // Relaxed store of the gain the render glides towards.
    void setTargetGain(float gain);
    // Relaxed store of the kind's raw value.
    void setKind(NoiseKind kind);

    // Fills frameCount samples of each present buffer: buffer 0 is the left channel, buffer 1
    // the right. A missing buffer's voice does not advance.
    void render(int frameCount, std::span<float* const> buffers) noexcept;

    float sampleRate() const { return m_sampleRate; }
    // Read only by the rendering thread, or by anyone between renders.
    float gain() const { return m_gain; }
    const NoiseVoice& left() const { return m_left; }
    const NoiseVoice& right() const { return m_right; }

private:
    float m_sampleRate;
    float m_gain = 0;
    NoiseVoice m_left;
    NoiseVoice m_right;
};

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

} // namespace pendril
