#include "music/NoiseSynth.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

using namespace pendril;

namespace {

// The synthesizer's rules written out once more, plainly and separately, so that a slip in a
// coefficient, a draw's order or the smoothing shows as a difference in the very bits.
struct ReferenceVoice {
    std::uint64_t x;
    float b[7] = {};
    float brown = 0, hissLow = 0, hissBase = 0, envelope = 0, decay = 0, previous = 0;
    float intensity = 1, intensityTarget = 1;
    int countdown = 0;

    float u()
    {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return float(x >> 40) / 16777216.0f;
    }
    float s() { return 2.0f * u() - 1.0f; }

    float next(int kind, float r)
    {
        if (kind == 1) {
            return s() * 0.16f;
        }
        if (kind == 2) {
            const float w = s();
            const float pole[6] = {0.99886f, 0.99332f, 0.969f, 0.8665f, 0.55f, -0.7616f};
            const float in[6] = {0.0555179f, 0.0750759f, 0.153852f,
                                 0.3104856f, 0.5329522f, -0.016898f};
            for (int i = 0; i < 6; ++i) {
                b[i] = pole[i] * b[i] + in[i] * w;
            }
            float pink = b[0];
            for (int i = 1; i < 7; ++i) {
                pink += b[i];
            }
            pink += 0.5362f * w;
            b[6] = 0.115926f * w;
            return pink * 0.05f;
        }
        if (kind == 3) {
            brown = (brown + 0.02f * s()) / 1.02f;
            return brown * 3.5f * 0.8f;
        }
        if (--countdown < 1) {
            intensityTarget = 0.75f + 0.45f * u();
            countdown = int(r * (1.5f + 2.0f * u()));
        }
        intensity += (intensityTarget - intensity) / (r * 1.2f);
        hissLow += (s() - hissLow) * 0.4f;
        hissBase += (hissLow - hissBase) * 0.02f;
        brown = (brown + 0.02f * s()) / 1.02f;
        if (u() < 40.0f / r * intensity) {
            envelope = 0.3f + 0.7f * u();
            decay = std::exp(-1.0f / (r * (0.002f + 0.01f * u())));
        }
        const float w = s();
        const float drop = envelope * (w - previous);
        previous = w;
        envelope *= decay;
        return (intensity * ((hissLow - hissBase) * 0.2f) + brown * 3.5f * 0.45f + drop * 0.12f) *
               1.4f;
    }
};

struct Stereo {
    std::vector<float> left, right;
};

// Renders in calls of `block` frames.
Stereo render(NoiseSynth& synth, int frames, int block = 512)
{
    Stereo out{std::vector<float>(size_t(frames)), std::vector<float>(size_t(frames))};
    for (int done = 0; done < frames; done += block) {
        const int n = std::min(block, frames - done);
        const std::array<float*, 2> buffers{out.left.data() + done, out.right.data() + done};
        synth.render(n, buffers);
    }
    return out;
}

double rms(const std::vector<float>& samples)
{
    double sum = 0;
    for (const float v : samples) {
        sum += double(v) * v;
    }
    return std::sqrt(sum / double(samples.size()));
}

double correlation(const std::vector<float>& a, const std::vector<float>& b)
{
    double ma = 0, mb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ma += a[i];
        mb += b[i];
    }
    ma /= double(a.size());
    mb /= double(b.size());
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return ab / std::sqrt(aa * bb);
}

// A synthesizer already at full gain, so a long render measures the kind and not the fade-in.
void settle(NoiseSynth& synth, NoiseKind kind)
{
    synth.setKind(kind);
    synth.setTargetGain(1);
    render(synth, int(synth.sampleRate()) * 2);
}

} // namespace

TEST(NoiseSynth, RawValuesFollowTheAmbientSoundOrder)
{
    EXPECT_EQ(noiseKindFromRaw(0), NoiseKind::rain);
    EXPECT_EQ(noiseKindFromRaw(1), NoiseKind::white);
    EXPECT_EQ(noiseKindFromRaw(2), NoiseKind::pink);
    EXPECT_EQ(noiseKindFromRaw(3), NoiseKind::brown);
    EXPECT_EQ(noiseKindFromRaw(4), std::nullopt);
    EXPECT_EQ(noiseKindFromRaw(-1), std::nullopt);
}

TEST(NoiseSynth, FirstDrawsOfBothSeeds)
{
    NoiseVoice left{.rng = NoiseSynth::leftSeed};
    const float u = left.uniform();
    EXPECT_EQ(left.rng >> 40, 14'424'951u);
    EXPECT_FLOAT_EQ(u, 0.8597941f);
    EXPECT_FLOAT_EQ(2 * u - 1, 0.7195882f);

    NoiseVoice white{.rng = NoiseSynth::leftSeed};
    EXPECT_FLOAT_EQ(white.white(), 0.1151341f);

    NoiseVoice right{.rng = NoiseSynth::rightSeed};
    EXPECT_FLOAT_EQ(right.uniform(), 0.5791614f);
    EXPECT_EQ(right.rng >> 40, 9'716'716u);
}

// Every kind, with a fade-in, a fade-out, kind switches that keep the filter states, and both
// a 44.1 kHz and a 48 kHz rate: each sample equals the rules' to the bit.
TEST(NoiseSynth, EverySampleFollowsTheRulesExactly)
{
    struct Step {
        int kindRaw;
        float target;
        int frames;
    };
    const std::vector<Step> script{
        {1, 1, 3'000},     {2, 1, 20'000}, {3, 1, 20'000}, {0, 1, 150'000}, {2, 0, 10'000},
        {0, 0.5f, 30'000}, {3, 1, 5'000},  {7, 1, 4'000},  {-3, 1, 4'000},
    };
    for (const float rate : {44'100.0f, 48'000.0f}) {
        SCOPED_TRACE(rate);
        NoiseSynth synth(rate);
        ReferenceVoice left{NoiseSynth::leftSeed}, right{NoiseSynth::rightSeed};
        float gain = 0;
        for (const Step& step : script) {
            synth.kindRaw.store(step.kindRaw);
            synth.setTargetGain(step.target);
            const int kind = step.kindRaw >= 0 && step.kindRaw <= 3 ? step.kindRaw : 0;
            const Stereo out = render(synth, step.frames, 700);
            for (int i = 0; i < step.frames; ++i) {
                gain += 1.0f / (0.5f * rate) * (step.target - gain);
                const float l = left.next(kind, rate) * gain;
                const float r = right.next(kind, rate) * gain;
                ASSERT_EQ(out.left[size_t(i)], l) << "kind " << step.kindRaw << " frame " << i;
                ASSERT_EQ(out.right[size_t(i)], r) << "kind " << step.kindRaw << " frame " << i;
            }
        }
        EXPECT_EQ(synth.gain(), gain);
    }
}

TEST(NoiseSynth, GainGlidesWithAHalfSecondTimeConstant)
{
    NoiseSynth synth(48'000);
    synth.setKind(NoiseKind::white);
    synth.setTargetGain(1);
    render(synth, 1);
    EXPECT_FLOAT_EQ(synth.gain(), 1.0f / 24'000);
    render(synth, 23'999);
    EXPECT_NEAR(synth.gain(), 0.632, 0.001);
    render(synth, 48'000);
    EXPECT_NEAR(synth.gain(), 0.95, 0.001);
    render(synth, 5 * 48'000);
    const float full = synth.gain();

    // Pausing: the gain only falls, and after 3 seconds the noise is at about 0.25 % of its level.
    synth.setTargetGain(0);
    float previous = full;
    for (int block = 0; block < 3 * 48'000 / 480; ++block) {
        render(synth, 480);
        ASSERT_LT(synth.gain(), previous);
        previous = synth.gain();
    }
    EXPECT_NEAR(synth.gain() / full, 0.0025, 0.0001);
    const Stereo tail = render(synth, 4'800);
    EXPECT_LT(rms(tail.left), 0.0025 * 0.0924 * 1.1);
}

TEST(NoiseSynth, EachKindHasAPlausibleLevelAndUncorrelatedChannels)
{
    struct Case {
        NoiseKind kind;
        double minRms, maxRms;
    };
    // White is 0.16 × the uniform's 1/√3 and brown 2.8 × its leaky integrator's deviation;
    // pink and rain are given room around what their filters let through.
    const std::vector<Case> cases{
        {NoiseKind::white, 0.090, 0.095},
        {NoiseKind::pink, 0.05, 0.12},
        {NoiseKind::brown, 0.14, 0.18},
        {NoiseKind::rain, 0.10, 0.22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        NoiseSynth synth(48'000);
        settle(synth, c.kind);
        const Stereo out = render(synth, 10 * 48'000);
        EXPECT_GT(rms(out.left), c.minRms);
        EXPECT_LT(rms(out.left), c.maxRms);
        EXPECT_GT(rms(out.right), c.minRms);
        EXPECT_LT(rms(out.right), c.maxRms);
        EXPECT_LT(std::abs(correlation(out.left, out.right)), 0.05);
        for (const auto* channel : {&out.left, &out.right}) {
            for (const float v : *channel) {
                ASSERT_LT(std::abs(v), 1.0f) << "clipped";
            }
        }
    }
}

TEST(NoiseSynth, RainDropsFallAboutFortyTimesASecondAndDecayQuickly)
{
    const float rate = 48'000;
    NoiseSynth synth(rate);
    settle(synth, NoiseKind::rain);
    std::array<float, 1> sample{};
    const std::array<float*, 1> buffers{sample.data()};
    int drops = 0;
    const int seconds = 20;
    for (int i = 0; i < seconds * int(rate); ++i) {
        const float before = synth.left().dropEnvelope;
        synth.render(1, buffers);
        const NoiseVoice& voice = synth.left();
        // The envelope only shrinks, except when a drop starts.
        if (voice.dropEnvelope > before) {
            ++drops;
            // Between 0.3 and 1 at its start (already one decay step in), gone within 2 to 12 ms.
            ASSERT_LE(voice.dropEnvelope, 1.0f);
            ASSERT_GE(voice.dropEnvelope, 0.3f * voice.dropDecay);
            ASSERT_GE(voice.dropDecay, std::exp(-1.0f / (rate * 0.002f)));
            ASSERT_LE(voice.dropDecay, std::exp(-1.0f / (rate * 0.012f)) * 1.0001f);
        }
        ASSERT_GE(voice.intensity, 0.75f);
        ASSERT_LT(voice.intensity, 1.2f);
    }
    // 40 × the intensity (0.75 to 1.2) a second.
    EXPECT_GT(drops, seconds * 30);
    EXPECT_LT(drops, seconds * 48);
}

TEST(NoiseSynth, RenderWritesOnlyTheFramesAndChannelsItIsGiven)
{
    constexpr float canary = 12345.0f;
    NoiseSynth synth(48'000);
    synth.setKind(NoiseKind::pink);
    synth.setTargetGain(1);

    // No frames: nothing written, nothing advanced.
    std::vector<float> left(600, canary), right(600, canary);
    const std::array<float*, 2> both{left.data(), right.data()};
    synth.render(0, both);
    EXPECT_EQ(left, std::vector<float>(600, canary));
    EXPECT_EQ(right, std::vector<float>(600, canary));
    EXPECT_EQ(synth.gain(), 0.0f);
    EXPECT_EQ(synth.left().rng, NoiseSynth::leftSeed);
    EXPECT_EQ(synth.right().rng, NoiseSynth::rightSeed);

    // One buffer: only the left channel is written and only the left voice advances, exactly as
    // it would beside a right channel.
    NoiseSynth twin(48'000);
    twin.setKind(NoiseKind::pink);
    twin.setTargetGain(1);
    const std::array<float*, 1> leftOnly{left.data()};
    synth.render(512, leftOnly);
    const Stereo expected = render(twin, 512);
    EXPECT_EQ(std::vector<float>(left.begin(), left.begin() + 512), expected.left);
    EXPECT_EQ(std::vector<float>(left.begin() + 512, left.end()), std::vector<float>(88, canary));
    EXPECT_EQ(right, std::vector<float>(600, canary));
    EXPECT_EQ(synth.right().rng, NoiseSynth::rightSeed);

    // No buffers: the gain still glides, no voice advances.
    synth.render(100, {});
    EXPECT_EQ(synth.left().rng, twin.left().rng);
    EXPECT_GT(synth.gain(), twin.gain());
}

// The left channel rendered alone takes the one-channel path, beside the right one the path
// that renders both at once: every kind gives the same samples either way, through drops and
// changes of the rain's intensity.
TEST(NoiseSynth, OneChannelAloneSoundsAsItDoesBesideTheOther)
{
    for (const NoiseKind kind :
         {NoiseKind::rain, NoiseKind::white, NoiseKind::pink, NoiseKind::brown}) {
        SCOPED_TRACE(int(kind));
        NoiseSynth alone(48'000), beside(48'000);
        for (NoiseSynth* synth : {&alone, &beside}) {
            synth->setKind(kind);
            synth->setTargetGain(1);
        }
        std::vector<float> left(1'024);
        const std::array<float*, 1> leftOnly{left.data()};
        for (int call = 0; call < 200; ++call) {
            alone.render(1'024, leftOnly);
            const Stereo both = render(beside, 1'024, 1'024);
            ASSERT_EQ(left, both.left) << "call " << call;
        }
        EXPECT_EQ(alone.left().rng, beside.left().rng);
        EXPECT_EQ(alone.gain(), beside.gain());
    }
}

TEST(NoiseSynth, SynthesizersShareNoState)
{
    // Two synthesizers rendered in turn give what each gives alone.
    NoiseSynth a(48'000), b(44'100), aloneA(48'000), aloneB(44'100);
    for (NoiseSynth* synth : {&a, &b, &aloneA, &aloneB}) {
        synth->setKind(NoiseKind::rain);
        synth->setTargetGain(1);
    }
    Stereo interleavedA, interleavedB;
    for (int i = 0; i < 50; ++i) {
        const Stereo x = render(a, 256);
        const Stereo y = render(b, 256);
        interleavedA.left.insert(interleavedA.left.end(), x.left.begin(), x.left.end());
        interleavedB.right.insert(interleavedB.right.end(), y.right.begin(), y.right.end());
    }
    EXPECT_EQ(interleavedA.left, render(aloneA, 50 * 256).left);
    EXPECT_EQ(interleavedB.right, render(aloneB, 50 * 256).right);
}
