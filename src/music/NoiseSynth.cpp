#include "music/NoiseSynth.h"

#include <bit>
#include <cmath>

// The rules are written once, as templates over a voice: one channel's NoiseVoice, or both
// channels side by side in vector lanes. The render loops inline them; a call per sample would
// keep a voice's state in memory, and each sample would wait on stores and reloads.
#if defined(__GNUC__)
#define PENDRIL_HOT inline __attribute__((always_inline))
#else
#define PENDRIL_HOT inline
#endif

namespace pendril {

std::optional<NoiseKind> noiseKindFromRaw(int raw)
{
    if (raw < 0 || raw > 3) {
        return std::nullopt;
    }
    return static_cast<NoiseKind>(raw);
}

namespace {

// MARK: the generator

PENDRIL_HOT std::uint64_t step(std::uint64_t x)
{
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    return x;
}

// A state's top 24 bits as a float: exact, since they fit a float's mantissa.
PENDRIL_HOT float topBits(std::uint64_t x)
{
    return static_cast<float>(static_cast<std::int32_t>(x >> 40));
}

// u = top bits / 2^24, in [0, 1); 2u - 1 is the top bits / 2^23 - 1, scaling by a power of two
// being exact.
constexpr float uniformScale = 1.0f / 16777216.0f;
constexpr float signedScale = 1.0f / 8388608.0f;

PENDRIL_HOT float uniformDraw(std::uint64_t& rng)
{
    rng = step(rng);
    return topBits(rng) * uniformScale;
}

// The rain's two rare steps, out of the loops. They take and give values, never a voice, so a
// voice's state never has to live in memory on the common path.
struct Retarget {
    std::uint64_t rng;
    float target;
    qint32 countdown;
};

[[gnu::noinline]] Retarget retargetIntensity(std::uint64_t rng, float r)
{
    // A new target in [0.75, 1.2), chosen again in 1.5 to 3.5 seconds.
    const float target = 0.75f + 0.45f * uniformDraw(rng);
    const auto countdown = static_cast<qint32>(r * (1.5f + 2.0f * uniformDraw(rng)));
    return {rng, target, countdown};
}

struct Drop {
    std::uint64_t rng;
    float envelope;
    float decay;
};

[[gnu::noinline]] Drop startDrop(std::uint64_t rng, float r)
{
    const float envelope = 0.3f + 0.7f * uniformDraw(rng);
    const float tau = 0.002f + 0.01f * uniformDraw(rng);
    return {rng, envelope, std::exp(-1.0f / (r * tau))};
}

// MARK: one channel

PENDRIL_HOT float uniformDraw(NoiseVoice& v)
{
    return uniformDraw(v.rng);
}

PENDRIL_HOT float signedDraw(NoiseVoice& v)
{
    v.rng = step(v.rng);
    return topBits(v.rng) * signedScale - 1.0f;
}

PENDRIL_HOT void countDown(NoiseVoice& v, float r)
{
    v.intensityCountdown -= 1;
    if (v.intensityCountdown < 1) [[unlikely]] {
        const Retarget next = retargetIntensity(v.rng, r);
        v.rng = next.rng;
        v.intensityTarget = next.target;
        v.intensityCountdown = next.countdown;
    }
}

PENDRIL_HOT void startDropWhere(NoiseVoice& v, bool starts, float r)
{
    if (starts) [[unlikely]] {
        const Drop drop = startDrop(v.rng, r);
        v.rng = drop.rng;
        v.dropEnvelope = drop.envelope;
        v.dropDecay = drop.decay;
    }
}

// MARK: both channels at once

#if defined(__GNUC__)
#define PENDRIL_STEREO_LANES 1

// The two channels side by side in the lanes of one vector register, so each rule's arithmetic
// runs once for both: lanes 0 and 1 are left and right, lanes 2 and 3 repeat them. Every lane
// takes exactly the operations of the one-channel rules, in the same order, so the samples are
// the same bits. The generators stay in general registers, where their shifts do not compete
// with the arithmetic for the vector units.
using Lanes = float __attribute__((vector_size(16)));
using LaneMask = std::int32_t __attribute__((vector_size(16)));

PENDRIL_HOT Lanes pair(float left, float right)
{
    return Lanes{left, right, left, right};
}

PENDRIL_HOT void setLane(Lanes& lanes, int channel, float value)
{
    lanes[channel] = value;
    lanes[channel + 2] = value;
}

// Both voices' states in lanes, unpacked for one render call and packed back after it.
struct StereoVoices {
    std::uint64_t rng[2];
    Lanes b0, b1, b2, b3, b4, b5, b6;
    Lanes brown, hissLow, hissBase;
    Lanes dropEnvelope, dropDecay, dropPrevious;
    Lanes intensity, intensityTarget;
    qint32 countdown[2];

    StereoVoices(const NoiseVoice& l, const NoiseVoice& r)
        : rng{l.rng, r.rng}
        , b0(pair(l.b0, r.b0))
        , b1(pair(l.b1, r.b1))
        , b2(pair(l.b2, r.b2))
        , b3(pair(l.b3, r.b3))
        , b4(pair(l.b4, r.b4))
        , b5(pair(l.b5, r.b5))
        , b6(pair(l.b6, r.b6))
        , brown(pair(l.brown, r.brown))
        , hissLow(pair(l.hissLow, r.hissLow))
        , hissBase(pair(l.hissBase, r.hissBase))
        , dropEnvelope(pair(l.dropEnvelope, r.dropEnvelope))
        , dropDecay(pair(l.dropDecay, r.dropDecay))
        , dropPrevious(pair(l.dropPrevious, r.dropPrevious))
        , intensity(pair(l.intensity, r.intensity))
        , intensityTarget(pair(l.intensityTarget, r.intensityTarget))
        , countdown{l.intensityCountdown, r.intensityCountdown}
    {
    }

    void unpack(NoiseVoice& voice, int channel) const
    {
        voice.rng = rng[channel];
        voice.b0 = b0[channel];
        voice.b1 = b1[channel];
        voice.b2 = b2[channel];
        voice.b3 = b3[channel];
        voice.b4 = b4[channel];
        voice.b5 = b5[channel];
        voice.b6 = b6[channel];
        voice.brown = brown[channel];
        voice.hissLow = hissLow[channel];
        voice.hissBase = hissBase[channel];
        voice.dropEnvelope = dropEnvelope[channel];
        voice.dropDecay = dropDecay[channel];
        voice.dropPrevious = dropPrevious[channel];
        voice.intensity = intensity[channel];
        voice.intensityTarget = intensityTarget[channel];
        voice.intensityCountdown = countdown[channel];
    }
};

// The rain's rates spread over the lanes once per call, not once per sample.
struct StereoRates {
    float r;
    Lanes glide;
    Lanes dropChance;

    explicit StereoRates(const NoiseVoice::RainRates& rates)
        : r(rates.r)
        , glide(pair(rates.glide, rates.glide))
        , dropChance(pair(rates.dropChance, rates.dropChance))
    {
    }
};

// One step of both generators; both states' top bits in the lanes.
PENDRIL_HOT Lanes drawBits(StereoVoices& v)
{
    v.rng[0] = step(v.rng[0]);
    v.rng[1] = step(v.rng[1]);
    return pair(topBits(v.rng[0]), topBits(v.rng[1]));
}

PENDRIL_HOT Lanes uniformDraw(StereoVoices& v)
{
    return drawBits(v) * uniformScale;
}

PENDRIL_HOT Lanes signedDraw(StereoVoices& v)
{
    return drawBits(v) * signedScale - 1.0f;
}

// A voice's rare steps take that voice's own extra draws, so each generator keeps its own order
// of draws.
PENDRIL_HOT void countDown(StereoVoices& v, float r)
{
    v.countdown[0] -= 1;
    v.countdown[1] -= 1;
    if (v.countdown[0] < 1 || v.countdown[1] < 1) [[unlikely]] {
        for (int channel = 0; channel < 2; ++channel) {
            if (v.countdown[channel] < 1) {
                const Retarget next = retargetIntensity(v.rng[channel], r);
                v.rng[channel] = next.rng;
                setLane(v.intensityTarget, channel, next.target);
                v.countdown[channel] = next.countdown;
            }
        }
    }
}

PENDRIL_HOT void startDropWhere(StereoVoices& v, LaneMask starts, float r)
{
    if ((starts[0] | starts[1]) != 0) [[unlikely]] {
        for (int channel = 0; channel < 2; ++channel) {
            if (starts[channel] != 0) {
                const Drop drop = startDrop(v.rng[channel], r);
                v.rng[channel] = drop.rng;
                setLane(v.dropEnvelope, channel, drop.envelope);
                setLane(v.dropDecay, channel, drop.decay);
            }
        }
    }
}
#endif

// MARK: the rules, once for either kind of voice

template <typename Voice> PENDRIL_HOT auto white(Voice& v)
{
    return signedDraw(v) * 0.16f;
}

// Pink: six one-pole filters of the draw, summed with a direct term.
template <typename Voice> PENDRIL_HOT auto pink(Voice& v)
{
    const auto s = signedDraw(v);
    v.b0 = 0.99886f * v.b0 + 0.0555179f * s;
    v.b1 = 0.99332f * v.b1 + 0.0750759f * s;
    v.b2 = 0.969f * v.b2 + 0.153852f * s;
    v.b3 = 0.8665f * v.b3 + 0.3104856f * s;
    v.b4 = 0.55f * v.b4 + 0.5329522f * s;
    v.b5 = -0.7616f * v.b5 - 0.016898f * s;
    const auto sum = v.b0 + v.b1 + v.b2 + v.b3 + v.b4 + v.b5 + v.b6 + 0.5362f * s;
    v.b6 = 0.115926f * s;
    return sum * 0.05f;
}

template <typename Voice> PENDRIL_HOT auto brown(Voice& v)
{
    v.brown = (v.brown + 0.02f * signedDraw(v)) / 1.02f;
    return (v.brown * 3.5f) * 0.8f;
}

template <typename Voice, typename Rates> PENDRIL_HOT auto rain(Voice& v, const Rates& rates)
{
    // The loudness wanders towards a new target every 1.5 to 3.5 seconds.
    countDown(v, rates.r);
    v.intensity = v.intensity + (v.intensityTarget - v.intensity) / rates.glide;

    // A band of white noise.
    v.hissLow = v.hissLow + (signedDraw(v) - v.hissLow) * 0.4f;
    v.hissBase = v.hissBase + (v.hissLow - v.hissBase) * 0.02f;
    const auto hiss = v.hissLow - v.hissBase;

    // The rumble.
    v.brown = (v.brown + 0.02f * signedDraw(v)) / 1.02f;

    // About 40 drops a second at full intensity; the exponential runs only when one starts.
    startDropWhere(v, uniformDraw(v) < rates.dropChance * v.intensity, rates.r);
    const auto s = signedDraw(v);
    const auto drop = v.dropEnvelope * (s - v.dropPrevious);
    v.dropPrevious = s;
    v.dropEnvelope = v.dropEnvelope * v.dropDecay;

    return ((v.intensity * (hiss * 0.2f)) + ((v.brown * 3.5f) * 0.45f) + (drop * 0.12f)) * 1.4f;
}

template <NoiseKind kind, typename Voice, typename Rates>
PENDRIL_HOT auto sampleOf(Voice& voice, const Rates& rates)
{
    if constexpr (kind == NoiseKind::white) {
        return white(voice);
    } else if constexpr (kind == NoiseKind::pink) {
        return pink(voice);
    } else if constexpr (kind == NoiseKind::brown) {
        return brown(voice);
    } else {
        return rain(voice, rates);
    }
}

} // namespace

float NoiseVoice::uniform()
{
    return uniformDraw(*this);
}

float NoiseVoice::white()
{
    return pendril::white(*this);
}

float NoiseVoice::pink()
{
    return pendril::pink(*this);
}

float NoiseVoice::brownNoise()
{
    return pendril::brown(*this);
}

NoiseVoice::RainRates::RainRates(float sampleRate)
    : r(sampleRate)
    , glide(sampleRate * 1.2f)
    , dropChance(40.0f / sampleRate)
{
}

float NoiseVoice::rain(float sampleRate)
{
    return pendril::rain(*this, RainRates(sampleRate));
}

float NoiseVoice::rain(const RainRates& rates)
{
    return pendril::rain(*this, rates);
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

void NoiseSynth::render(int frameCount, std::span<float* const> buffers) noexcept
{
    // Read once, so a change made during this call is heard from the next one.
    const NoiseKind kind =
        noiseKindFromRaw(kindRaw.load(std::memory_order_relaxed)).value_or(NoiseKind::rain);
    const float target = std::bit_cast<float>(targetGainBits.load(std::memory_order_relaxed));

    float* const left = buffers.size() >= 1 ? buffers[0] : nullptr;
    float* const right = buffers.size() >= 2 ? buffers[1] : nullptr;
    switch (kind) {
    case NoiseKind::white:
        return renderAs<NoiseKind::white>(frameCount, left, right, target);
    case NoiseKind::pink:
        return renderAs<NoiseKind::pink>(frameCount, left, right, target);
    case NoiseKind::brown:
        return renderAs<NoiseKind::brown>(frameCount, left, right, target);
    case NoiseKind::rain:
        break;
    }
    renderAs<NoiseKind::rain>(frameCount, left, right, target);
}

template <NoiseKind kind>
void NoiseSynth::renderAs(int frameCount, float* left, float* right, float target) noexcept
{
    const NoiseVoice::RainRates rates(m_sampleRate);
    // A time constant of half a second.
    const float k = 1.0f / (0.5f * m_sampleRate);

#ifdef PENDRIL_STEREO_LANES
    if (left && right) {
        StereoVoices voices(m_left, m_right);
        const StereoRates stereoRates(rates);
        // The gain glides alike in every lane, so it is never spread per sample.
        Lanes gain = pair(m_gain, m_gain);
        for (int frame = 0; frame < frameCount; ++frame) {
            gain = gain + k * (target - gain);
            const Lanes samples = sampleOf<kind>(voices, stereoRates) * gain;
            left[frame] = samples[0];
            right[frame] = samples[1];
        }
        voices.unpack(m_left, 0);
        voices.unpack(m_right, 1);
        m_gain = gain[0];
        return;
    }
#endif

    // Worked on in local copies: the output buffers cannot alias them, so the state stays in
    // registers instead of being stored and reloaded after every written sample.
    NoiseVoice leftVoice = m_left;
    NoiseVoice rightVoice = m_right;
    float gain = m_gain;
    for (int frame = 0; frame < frameCount; ++frame) {
        gain = gain + k * (target - gain);
        if (left) {
            left[frame] = sampleOf<kind>(leftVoice, rates) * gain;
        }
        if (right) {
            right[frame] = sampleOf<kind>(rightVoice, rates) * gain;
        }
    }
    m_left = leftVoice;
    m_right = rightVoice;
    m_gain = gain;
}

} // namespace pendril
