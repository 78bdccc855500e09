/*
 * Tests AmbientPlayer first on a fake output and a scheduler moved by hand, then on SDL's output
 * through its disk driver. The Harness gives the player a fake output and keeps a pointer to it,
 * so tests can render samples, make starts fail and fire configuration changes. rms turns a range
 * of rendered samples into a level, which is how fade-in, fade-out and silence are told apart. In
 * the real-output tests, DiskOutput is built before the output so the SDL environment is already
 * set, and it reads back what was played from the file SDL writes.
 */
#include "music/AmbientPlayer.h"

#include "core/base/Log.h"
#include "platform/linux/sound/SdlAudioOutput.h"
#include "support/EventLoop.h"
#include "support/FakeAudioOutput.h"
#include "support/FakeScheduler.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

using namespace pendril;

namespace {

float targetGain(const AmbientPlayer& player)
{
    // The target gain is kept as a float's bits in an integer that is loaded here; bit_cast turns
    // those bits back into the float.
    return std::bit_cast<float>(player.synth()->targetGainBits.load());
}

// A player on a fake output and a hand-moved scheduler.
struct Harness {
    test::FakeScheduler scheduler;
    // Not owning: the player owns the output after the move, so this stays valid only while the
    // player lives.
    test::FakeAudioOutput* output = nullptr;
    std::unique_ptr<AmbientPlayer> player;

    explicit Harness(double deviceRate = 48'000)
    {
        auto fake = std::make_unique<test::FakeAudioOutput>();
        fake->reportedSampleRate = deviceRate;
        // Taken before the move, because fake is empty afterwards.
        output = fake.get();
        player = std::make_unique<AmbientPlayer>(std::move(fake), scheduler);
    }
};

double rms(const std::vector<float>& samples, size_t from = 0, size_t to = SIZE_MAX)
{
    // to is clamped to the vector's size, so the SIZE_MAX default means "to the end". An empty or
    // reversed range gives 0 instead of a division by zero.
    to = std::min(to, samples.size());
    double sum = 0;
    for (size_t i = from; i < to; ++i) {
        sum += double(samples[i]) * samples[i];
    }
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

} // namespace

TEST(AmbientPlayer, SynthesizerRunsAtTheDeviceRateOrAt44100)
{
    // A reported rate of 0 or below is not used; the synthesizer and the output's source both fall
    // back to 44,100.
    const std::vector<std::pair<double, float>> cases{
        {48'000, 48'000}, {96'000, 96'000}, {0, 44'100}, {-1, 44'100}};
    for (const auto& [reported, used] : cases) {
        Harness h(reported);
        EXPECT_EQ(h.player->synth()->sampleRate(), used) << reported;
        EXPECT_EQ(h.output->sourceRate, used) << reported;
    }
}

TEST(AmbientPlayer, PlayStartsTheOutputWithKindAndVolumeAndFadesIn)
{
    Harness h;
    // Before any play the output already has the default volume 0.6 and has not been started.
    EXPECT_EQ(h.output->volume, 0.6f);
    EXPECT_FALSE(h.output->running);

    h.player->play(NoiseKind::white, 0.8);
    EXPECT_TRUE(h.output->running);
    EXPECT_TRUE(h.player->wantsPlayback());
    EXPECT_EQ(h.output->volume, 0.8f);
    // Raw kinds follow the order rain 0, white 1, pink 2, brown 3.
    EXPECT_EQ(h.player->synth()->kindRaw.load(), 1);
    EXPECT_EQ(targetGain(*h.player), 1.0f);

    const std::vector<float> first = h.output->render(4'800);
    const std::vector<float> later = h.output->render(4'800 * 10);
    EXPECT_GT(rms(first), 0);
    // The last 4,800 samples of the later block must be more than five times as loud as the first
    // block, which shows the gain rising.
    EXPECT_GT(rms(later, later.size() - 4'800), 5 * rms(first));

    // A second play while running starts nothing new.
    h.player->play(NoiseKind::brown, 0.3);
    // The output is not restarted, but the new kind and volume take effect.
    EXPECT_EQ(h.output->starts, 1);
    EXPECT_EQ(h.player->synth()->kindRaw.load(), 3);
    EXPECT_EQ(h.output->volume, 0.3f);
}

TEST(AmbientPlayer, PauseFadesOutAndStopsTheOutputThreeSecondsLater)
{
    Harness h;
    h.player->play(NoiseKind::pink, 0.6);
    // Renders long enough for the gain to be near full before the pause.
    h.output->render(48'000 * 2);

    h.player->pause();
    EXPECT_FALSE(h.player->wantsPlayback());
    EXPECT_EQ(targetGain(*h.player), 0.0f);
    const std::vector<float> fade = h.output->render(48'000);
    // The range from 43,200 to the end, the last 4,800 samples, must be below a third of the first
    // 4,800.
    EXPECT_LT(rms(fade, 43'200), rms(fade, 0, 4'800) / 3);

    // The stop comes 3 seconds after pause: not at 2.99, but at exactly 3.
    h.scheduler.advance(2.99);
    EXPECT_EQ(h.output->stops, 0);
    h.scheduler.advance(0.01);
    EXPECT_EQ(h.output->stops, 1);
    EXPECT_FALSE(h.output->running);

    // Playing again resumes the paused output and fades back in.
    h.player->play(NoiseKind::pink, 0.6);
    EXPECT_TRUE(h.output->running);
    EXPECT_EQ(targetGain(*h.player), 1.0f);
}

TEST(AmbientPlayer, PlayDuringTheFadeKeepsTheOutputRunning)
{
    Harness h;
    h.player->play(NoiseKind::rain, 0.6);
    h.player->pause();
    h.scheduler.advance(1);
    h.player->play(NoiseKind::rain, 0.6);
    // Playing during the fade cancels the pending delayed stop, so advancing later stops nothing.
    EXPECT_TRUE(h.scheduler.pendingDelays().isEmpty());
    h.scheduler.advance(10);
    EXPECT_EQ(h.output->stops, 0);
    EXPECT_EQ(h.output->starts, 1);
    EXPECT_EQ(targetGain(*h.player), 1.0f);
}

TEST(AmbientPlayer, SecondPauseReplacesThePendingStop)
{
    Harness h;
    h.player->play(NoiseKind::rain, 0.6);
    h.player->pause();
    h.scheduler.advance(2);
    h.player->pause();
    // The second pause, at t=2, schedules a fresh 3-second stop in place of the first, so the stop
    // lands at t=5 and not t=3: nothing has stopped at t=4.5, and one stop has happened at t=5.
    EXPECT_EQ(h.scheduler.pendingDelays(), QList<double>{3.0});
    h.scheduler.advance(2.5);
    EXPECT_EQ(h.output->stops, 0);
    h.scheduler.advance(0.5);
    EXPECT_EQ(h.output->stops, 1);
}

TEST(AmbientPlayer, ConfigurationChangeRestartsOnlyWhilePlaybackIsWanted)
{
    Harness h;
    h.player->play(NoiseKind::white, 0.6);
    h.output->changeConfiguration();
    EXPECT_TRUE(h.output->running);
    // While playback is wanted, a configuration change starts the output again, taking starts from
    // 1 to 2.
    EXPECT_EQ(h.output->starts, 2);

    // Faded out: the change leaves the output stopped and the gain at 0.
    h.player->pause();
    h.output->changeConfiguration();
    EXPECT_FALSE(h.output->running);
    // starts stays at 2: playback is not wanted, so the change does not start the output.
    EXPECT_EQ(h.output->starts, 2);
    EXPECT_EQ(targetGain(*h.player), 0.0f);
}

TEST(AmbientPlayer, FailedStartIsLoggedAndSilentUntilAStartWorks)
{
    Log::Capture log;
    Harness h;
    h.output->failure = QStringLiteral("no output device");
    h.player->play(NoiseKind::white, 0.6);
    // The failure text is logged after the fixed "couldn't start audio engine" prefix.
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral(
                               "Pendril: couldn't start audio engine: no output device")});
    EXPECT_FALSE(h.output->running);
    // After a failed start the gain stays at 0 while wantsPlayback stays true, so a later start
    // can still bring the sound in; outputProblem carries the failure text.
    EXPECT_EQ(targetGain(*h.player), 0.0f);
    EXPECT_TRUE(h.player->wantsPlayback());
    EXPECT_EQ(h.player->outputProblem(), QStringLiteral("no output device"));

    // A later play tries again.
    h.output->failure.clear();
    h.player->play(NoiseKind::white, 0.6);
    EXPECT_TRUE(h.output->running);
    EXPECT_EQ(targetGain(*h.player), 1.0f);
    EXPECT_EQ(h.player->outputProblem(), std::nullopt);
}

TEST(AmbientPlayer, APauseAfterAFailedStartLetsTheOutputGoAtOnce)
{
    Log::Capture log;
    Harness h;
    int problemChanges = 0;
    QObject::connect(h.player.get(), &AmbientPlayer::outputProblemChanged,
                     [&] { ++problemChanges; });
    h.output->failure = QStringLiteral("no output device");
    h.player->play(NoiseKind::rain, 0.6);
    // ASSERT, because the pause checks below depend on the output first watching for a device.
    ASSERT_TRUE(h.output->watchingForDevice);
    EXPECT_EQ(problemChanges, 1);

    // Nothing plays, so nothing fades: no delayed stop, and no more waiting for a device.
    h.player->pause();
    // With no fade to wait for, pause stops the output at once instead of scheduling a delayed
    // stop.
    EXPECT_EQ(h.output->stops, 1);
    EXPECT_FALSE(h.output->watchingForDevice);
    EXPECT_TRUE(h.scheduler.pendingDelays().isEmpty());
    EXPECT_EQ(h.player->outputProblem(), std::nullopt);
    // One signal when the problem appears on the failed start and one when the pause clears it.
    EXPECT_EQ(problemChanges, 2);

    // No longer wanted: a device that comes now starts nothing.
    h.output->failure.clear();
    h.output->changeConfiguration();
    EXPECT_FALSE(h.output->running);
    EXPECT_EQ(h.output->starts, 1);
}

TEST(AmbientPlayer, RestartAfterAFailedStartIsAudible)
{
    Log::Capture log;
    Harness h;
    h.output->failure = QStringLiteral("no output device");
    h.player->play(NoiseKind::white, 0.6);
    // Precondition: the failed start left the gain at 0.
    ASSERT_EQ(targetGain(*h.player), 0.0f);

    // A device appears: the restart must bring the gain up, or the noise stays silent while
    // the controller shows it playing.
    h.output->failure.clear();
    h.output->changeConfiguration();
    EXPECT_TRUE(h.output->running);
    // After the restart the target gain must be 1, otherwise the noise stays silent.
    EXPECT_EQ(targetGain(*h.player), 1.0f);
    EXPECT_GT(rms(h.output->render(4'800)), 0);
}

TEST(AmbientPlayer, VolumeIsAppliedAtOnceWithinZeroToOne)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Values above 1 clamp to 1, negatives to 0, and NaN also gives 0.
    const std::vector<std::pair<double, float>> cases{{0.25, 0.25f}, {1.0, 1.0f},  {0.0, 0.0f},
                                                      {1.7, 1.0f},   {-0.3, 0.0f}, {nan, 0.0f}};
    Harness h;
    for (const auto& [given, applied] : cases) {
        h.player->setVolume(given);
        EXPECT_EQ(h.player->volume(), applied) << given;
        EXPECT_EQ(h.output->volume, applied) << given;
    }
    h.player->setSound(NoiseKind::brown);
    EXPECT_EQ(h.player->sound(), NoiseKind::brown);
    EXPECT_EQ(h.player->synth()->kindRaw.load(), 3);
    // Neither setVolume nor setSound starts the output.
    EXPECT_EQ(h.output->starts, 0);
}

// The real output on SDL's disk driver, which writes what it plays to a file in real time.
namespace {

// Owns a temporary directory and sets the SDL disk-driver environment while it lives. It must be
// built before the SDL output is made and outlive it. It cannot be copied, because a copy would
// unset the environment a second time.
class DiskOutput {
public:
    // m_dir is declared before m_file, so the directory exists before its path is taken here.
    DiskOutput()
        : m_file(m_dir.filePath(QStringLiteral("played.raw")))
    {
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", m_file.toUtf8());
    }
    ~DiskOutput()
    {
        qunsetenv("SDL_AUDIODRIVER");
        qunsetenv("SDL_DISKAUDIOFILE");
    }
    DiskOutput(const DiskOutput&) = delete;
    DiskOutput& operator=(const DiskOutput&) = delete;

    // Interleaved stereo floats written so far.
    std::vector<float> samples() const
    {
        QFile file(m_file);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        const QByteArray bytes = file.readAll();
        // Integer division keeps only whole floats, so a partly written last float is dropped.
        std::vector<float> out(size_t(bytes.size()) / sizeof(float));
        // Returns before memcpy when fewer than four bytes have been written.
        if (out.empty()) {
            return out;
        }
        std::memcpy(out.data(), bytes.constData(), out.size() * sizeof(float));
        return out;
    }

    // Waits until `count` more samples than `from` have been played; returns them all.
    std::vector<float> waitFor(size_t from, size_t count) const
    {
        std::vector<float> played;
        // Polls the file until enough samples are there or the 20,000 limit runs out, and returns
        // the last read either way, so callers check the size themselves.
        test::waitUntil(
            [&] {
                played = samples();
                return played.size() >= from + count;
            },
            20'000);
        return played;
    }

private:
    QTemporaryDir m_dir;
    QString m_file;
};

// Played samples from `from` on, left channel only.
std::vector<float> leftChannel(const std::vector<float>& played, size_t from, size_t to = SIZE_MAX)
{
    std::vector<float> left;
    // Starts at from rounded down to an even index, so reading begins on a left sample; stepping
    // by 2 skips the right ones. For example, from=5 starts at 4.
    for (size_t i = from - from % 2; i < std::min(to, played.size()); i += 2) {
        left.push_back(played[i]);
    }
    return left;
}

} // namespace

TEST(AmbientPlayer, RealOutputPlaysFadesOutAndTakesTheVolumeAtOnce)
{
    DiskOutput disk;
    const auto scheduler = makeSystemScheduler();
    AmbientPlayer player(makeSystemAudioOutput(), *scheduler);
    // The synthesizer is made asynchronously, so the test waits for it before reading the rate.
    ASSERT_TRUE(test::waitUntil([&] { return player.synth() != nullptr; }));
    const auto rate = size_t(player.synth()->sampleRate());
    // One buffer in interleaved samples: two channels of bufferFrames each.
    const size_t buffer = 2 * AudioOutput::bufferFrames;

    player.play(NoiseKind::white, 1.0);
    // 2 × rate interleaved samples, which is one second of stereo.
    std::vector<float> played = disk.waitFor(0, 2 * rate);
    ASSERT_GE(played.size(), 2 * rate) << "nothing played";
    const std::vector<float> start = leftChannel(played, 0, played.size());
    // The last tenth of a second against the first tenth of the left channel: loud at the end, and
    // over three times the start.
    EXPECT_GT(rms(start, start.size() - rate / 10), 0.05) << "not audible after a second";
    EXPECT_GT(rms(start, start.size() - rate / 10), 3 * rms(start, 0, rate / 10)) << "no fade-in";

    // Volume 0: silent from the next buffer on (one more may have been rendered already).
    player.setVolume(0);
    size_t mark = disk.samples().size();
    played = disk.waitFor(mark, 4 * buffer);
    // Skips two buffers after the mark, because one buffer at the old volume may already have been
    // queued. Both channels are checked.
    const std::vector<float> muted(played.begin() + long(mark + 2 * buffer), played.end());
    EXPECT_EQ(rms(muted), 0);

    player.setVolume(1);
    mark = disk.samples().size();
    played = disk.waitFor(mark, 4 * buffer);
    EXPECT_GT(rms(leftChannel(played, mark + 2 * buffer)), 0.05);

    // The fade-out: after pause the level falls by half a second's time constant.
    player.pause();
    // Measuring begins two buffers after the pause, so the audio measured was rendered after the
    // pause.
    mark = disk.samples().size() + 2 * buffer;
    played = disk.waitFor(mark, 2 * rate);
    const std::vector<float> fade = leftChannel(played, mark, mark + 2 * rate);
    const double early = rms(fade, 0, rate / 10);
    const double late = rms(fade, rate * 8 / 10, rate * 9 / 10);
    EXPECT_GT(early, 0.01);
    // With the half-second time constant, 0.8 s later the level is about e^-1.6 ≈ 0.2 of its
    // start, so the 0.4 bound leaves room.
    EXPECT_LT(late, early * 0.4);
}

TEST(AmbientPlayer, NoUsableDriverIsLoggedAndADeviceThatAppearsIsHeard)
{
    Log::Capture log;
    DiskOutput disk;
    // Overrides the disk driver DiskOutput set, so the first start fails; the disk driver is set
    // back later to stand for the new device.
    qputenv("SDL_AUDIODRIVER", "no-such-driver");
    // The device folders of a machine without sound, where a sound card will come.
    const QTemporaryDir machine;
    const QString devices = machine.filePath(QStringLiteral("dev/snd"));
    QDir().mkpath(devices);
    const auto scheduler = makeSystemScheduler();
    // The device watch looks at folders inside the temporary directory, so creating a file there
    // acts as a device arriving.
    AmbientPlayer player(
        std::make_unique<SdlAudioOutput>(
            &SdlLibrary::load, SoundDeviceWatch::Places{devices, machine.filePath("run")}),
        *scheduler);
    player.play(NoiseKind::white, 1.0);
    ASSERT_TRUE(test::waitUntil([&] { return !log.lines().isEmpty(); }));
    // A failed start leaves the synthesizer at the fallback rate.
    EXPECT_EQ(player.synth()->sampleRate(), AmbientPlayer::fallbackSampleRate);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith(QStringLiteral("Pendril: couldn't start audio engine: ")))
        << log.lines()[0].toStdString();
    ASSERT_TRUE(player.outputProblem());
    // Runs the event loop a little to show that nothing is written while there is no driver.
    test::runEventLoop(50);
    EXPECT_TRUE(disk.samples().empty());

    // A device appears (the disk driver stands for it): the restart is audible.
    qputenv("SDL_AUDIODRIVER", "disk");
    // Creating a playback node in the watched dev/snd folder makes the output try to start again,
    // now on the disk driver.
    QFile node(devices + QStringLiteral("/pcmC0D0p"));
    ASSERT_TRUE(node.open(QIODevice::WriteOnly));
    node.close();
    // One second of stereo at 44,100 Hz.
    const std::vector<float> played = disk.waitFor(0, 44'100 * 2);
    // The last 4,410 left samples, a tenth of a second.
    EXPECT_GT(rms(leftChannel(played, played.size() - 4'410 * 2)), 0.05);
    // Still one line: the start that works logs nothing.
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_EQ(player.outputProblem(), std::nullopt);
}
