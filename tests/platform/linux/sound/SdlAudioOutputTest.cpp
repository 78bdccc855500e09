// The real SDL, opened as the program opens it, on its disk driver (which plays into a file) or
// on drivers that fail.

#include "platform/linux/sound/SdlAudioOutput.h"

#include "support/EventLoop.h"
#include "support/Gate.h"

#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

#include <array>
#include <optional>
#include <thread>

using namespace pendril;

namespace {

// SDL's driver for the test's life.
class Driver {
public:
    explicit Driver(const char* name, const QString& file = {})
    {
        qputenv("SDL_AUDIODRIVER", name);
        qputenv("SDL_DISKAUDIOFILE",
                (file.isEmpty() ? m_dir.filePath("played.raw") : file).toUtf8());
    }
    ~Driver()
    {
        qunsetenv("SDL_AUDIODRIVER");
        qunsetenv("SDL_DISKAUDIOFILE");
    }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

private:
    QTemporaryDir m_dir;
};

// Device folders of their own, so no test waits on the machine's.
struct Folders {
    QTemporaryDir root;
    SoundDeviceWatch::Places places() const
    {
        return {root.filePath(QStringLiteral("snd")), root.filePath(QStringLiteral("run"))};
    }
};

void silence(int frames, std::span<float* const> buffers)
{
    for (float* buffer : buffers) {
        std::fill_n(buffer, frames, 0.0f);
    }
}

// How a start ended, as the output tells it.
struct Outcomes {
    QList<std::optional<QString>> told;
    void listen(AudioOutput& output)
    {
        output.onStarted = [this](const std::optional<QString>& problem) { told.append(problem); };
    }
};

} // namespace

// The SDL calls run on the calling thread here, so each step can be looked at as it ends.
TEST(SdlAudioOutput, SdlIsLoadedAtTheFirstSoundAndUpOnlyWhileTheStreamRuns)
{
    const Driver disk("disk");
    const Folders folders;
    SdlAudioOutput output(&SdlLibrary::load, folders.places(), makeInlineWorker());
    Outcomes outcomes;
    outcomes.listen(output);
    output.setSource(48'000, silence);
    EXPECT_FALSE(output.hasLoadedLibrary());
    EXPECT_FALSE(output.isWatchingDevices());

    // Asking the rate loads SDL, and brings its sound system up for the question only.
    std::optional<double> rate;
    output.askDeviceSampleRate([&](double told) { rate = told; });
    EXPECT_TRUE(rate);
    EXPECT_TRUE(output.hasLoadedLibrary());
    EXPECT_FALSE(output.isSoundSystemUp());

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        output.start();
        EXPECT_EQ(outcomes.told.value(round, QStringLiteral("untold")), std::nullopt);
        EXPECT_TRUE(output.isRunning());
        EXPECT_TRUE(output.isPlaying());
        EXPECT_TRUE(output.isSoundSystemUp());
        EXPECT_TRUE(output.isWatchingDevices()) << "device changes, while it plays";

        output.stop();
        EXPECT_FALSE(output.isRunning());
        EXPECT_FALSE(output.isPlaying());
        EXPECT_FALSE(output.isSoundSystemUp());
        EXPECT_FALSE(output.isWatchingDevices());
    }
}

TEST(SdlAudioOutput, AFailedStartShutsSdlDownAndWaitsForADevice)
{
    const QTemporaryDir dir;
    const struct {
        const char* name;
        const char* driver;
        QString file;
    } cases[] = {
        {"no such driver", "no-such-driver", {}},
        // SDL comes up, and the device then fails to open.
        {"a device that cannot open", "disk", dir.filePath(QStringLiteral("missing/played.raw"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Driver driver(c.driver, c.file);
        const Folders folders;
        SdlAudioOutput output(&SdlLibrary::load, folders.places(), makeInlineWorker());
        Outcomes outcomes;
        outcomes.listen(output);
        output.setSource(48'000, silence);
        output.start();
        ASSERT_EQ(outcomes.told.size(), 1);
        ASSERT_TRUE(outcomes.told[0]) << "started";
        EXPECT_FALSE(outcomes.told[0]->isEmpty());
        EXPECT_FALSE(output.isRunning());
        EXPECT_FALSE(output.isSoundSystemUp());
        EXPECT_TRUE(output.isWatchingDevices());

        output.stop();
        EXPECT_FALSE(output.isWatchingDevices());
        EXPECT_FALSE(output.isSoundSystemUp());
    }
}

TEST(SdlAudioOutput, WithoutTheLibraryNothingPlaysAndNothingWaits)
{
    const Folders folders;
    const QString missing = QStringLiteral("libSDL2-2.0.so.0: cannot open shared object file");
    SdlAudioOutput output([&] { return SdlLibrary::Loaded(missing); }, folders.places(),
                          makeInlineWorker());
    Outcomes outcomes;
    outcomes.listen(output);
    std::optional<double> rate;
    output.askDeviceSampleRate([&](double told) { rate = told; });
    EXPECT_EQ(rate, 0);
    output.start();
    EXPECT_EQ(outcomes.told, QList<std::optional<QString>>({missing}));
    EXPECT_FALSE(output.isRunning());
    EXPECT_FALSE(output.hasLoadedLibrary());
    EXPECT_FALSE(output.isWatchingDevices()) << "no device can help";
}

// Where the sound system does not answer, bringing it up takes seconds: the questions and the
// start go to the output's own thread, and the main thread goes on. The loader stands for the
// sound system here, held until the test lets it go.
TEST(SdlAudioOutput, TheMainThreadNeverWaitsOnTheSoundSystem)
{
    const Folders folders;
    const QString down = QStringLiteral("ALSA: Couldn't open audio device: Host is down");
    test::Gate soundSystem;
    SdlAudioOutput output(
        [&] {
            soundSystem.pass();
            return SdlLibrary::Loaded(down);
        },
        folders.places());
    const auto letGo = qScopeGuard([&] { soundSystem.open(); });
    Outcomes outcomes;
    outcomes.listen(output);
    QStringList heard;
    output.askDeviceSampleRate([&](double rate) { heard << QStringLiteral("rate %1").arg(rate); });
    output.setSource(44'100, silence);
    output.start();
    EXPECT_TRUE(output.isRunning()) << "starting";
    ASSERT_TRUE(test::waitUntil([&] { return soundSystem.reached(); }));
    EXPECT_NE(soundSystem.cameFrom(), std::this_thread::get_id());
    // The event loop goes on meanwhile, and nothing is told before the sound system answers.
    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    EXPECT_TRUE(test::waitUntil([&] { return turned; }));
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_TRUE(outcomes.told.isEmpty());

    soundSystem.open();
    ASSERT_TRUE(test::waitUntil([&] { return !outcomes.told.isEmpty(); }));
    EXPECT_EQ(heard, QStringList{QStringLiteral("rate 0")}) << "asked first, told first";
    EXPECT_EQ(outcomes.told, QList<std::optional<QString>>({down}));
    EXPECT_FALSE(output.isRunning());

    // A start that a stop overtakes tells nothing.
    output.start();
    output.stop();
    output.waitForWorker();
    test::runEventLoop(0);
    EXPECT_EQ(outcomes.told.size(), 1);
    EXPECT_FALSE(output.isRunning());
}
