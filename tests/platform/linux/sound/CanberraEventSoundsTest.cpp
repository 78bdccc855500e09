#include "platform/linux/sound/CanberraEventSounds.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <optional>

using namespace pendril;

namespace {

// Sets environment variables for its lifetime, then puts back what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::initializer_list<std::pair<const char*, QByteArray>> values)
    {
        for (const auto& [name, value] : values) {
            m_saved.push_back({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                                     : std::nullopt});
            qputenv(name, value);
        }
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                qputenv(name, *value);
            } else {
                qunsetenv(name);
            }
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};

} // namespace

TEST(CanberraEventSounds, TheLibraryIsOpenedAtTheFirstSoundAndItsAbsenceIsTheAnswer)
{
    int loads = 0;
    const QString missing = QStringLiteral("libcanberra.so.0: cannot open shared object file");
    CanberraEventSounds without([&] {
        ++loads;
        return CanberraEventSounds::Loaded(missing);
    });
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(without.play(QStringLiteral("complete")), missing);
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(without.hasLoadedLibrary());

    // The system's library, on a sound setup of the test's own: its ALSA driver, with a default
    // device that does not exist. Whatever the desktop's sound stack is (a sound server, ALSA
    // plugins that load modules of their own), the test never reaches it, and no sound starts
    // playing on a thread the library would still run while its driver is unloaded.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString config = folder.filePath(QStringLiteral("asound.conf"));
    test::put(config, "pcm.!default { type hw card 31 }\n");
    const ScopedEnvironment environment{{"CANBERRA_DRIVER", "alsa"},
                                        {"ALSA_CONFIG_PATH", config.toLocal8Bit()}};

    // Not opened until a sound is asked for; the missing device is the answer.
    CanberraEventSounds system;
    EXPECT_FALSE(system.hasLoadedLibrary());
    const std::optional<QString> error = system.play(QStringLiteral("complete"));
    EXPECT_TRUE(system.hasLoadedLibrary());
    EXPECT_TRUE(error.has_value());
}
