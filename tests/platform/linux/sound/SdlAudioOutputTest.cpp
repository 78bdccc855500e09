// The real SDL, opened as the program opens it, on its disk driver (which plays into a file) or
// on drivers that fail.

#include "platform/linux/sound/SdlAudioOutput.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <array>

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

} // namespace

TEST(SdlAudioOutput, SdlIsLoadedAtTheFirstSoundAndUpOnlyWhileTheStreamRuns)
{
    const Driver disk("disk");
    const Folders folders;
    SdlAudioOutput output(&SdlLibrary::load, folders.places());
    output.setSource(48'000, silence);
    EXPECT_FALSE(output.hasLoadedLibrary());
    EXPECT_FALSE(output.isWatchingDevices());

    // Asking the rate loads SDL, and brings its sound system up for the question only.
    output.deviceSampleRate();
    EXPECT_TRUE(output.hasLoadedLibrary());
    EXPECT_FALSE(output.isSoundSystemUp());

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        output.start();
        EXPECT_TRUE(output.isRunning());
        EXPECT_TRUE(output.isSoundSystemUp());
        EXPECT_TRUE(output.isWatchingDevices()) << "device changes, while it plays";

        output.stop();
        EXPECT_FALSE(output.isRunning());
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
        SdlAudioOutput output(&SdlLibrary::load, folders.places());
        output.setSource(48'000, silence);
        try {
            output.start();
            ADD_FAILURE() << "started";
        } catch (const AudioOutputError& error) {
            EXPECT_STRNE(error.what(), "");
        }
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
    SdlAudioOutput output([&] { return SdlLibrary::Loaded(missing); }, folders.places());
    EXPECT_EQ(output.deviceSampleRate(), 0);
    try {
        output.start();
        ADD_FAILURE() << "started";
    } catch (const AudioOutputError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), missing);
    }
    EXPECT_FALSE(output.isRunning());
    EXPECT_FALSE(output.hasLoadedLibrary());
    EXPECT_FALSE(output.isWatchingDevices()) << "no device can help";
}
