/*
 * Tests MusicController, which sends play, pause and syncSettings either to its own ambient noise
 * player or to one of two outside players, chosen by the music source in AppSettings. The Harness
 * builds it on in-memory defaults and a fake scheduler. Its output factory makes a FakeAudioOutput
 * each time it is called and records it in outputs, so the number of entries shows how many noise
 * players were made. The fake outside players record the commands they get in calls, and every
 * isPlayingChanged value is appended to announced. One test uses SdlAudioOutput with its library
 * loader held at a Gate, to show that play does not wait on the loader.
 */
#include "music/MusicController.h"

#include "core/base/Log.h"
#include "platform/linux/sound/SdlAudioOutput.h"
#include "support/EventLoop.h"
#include "support/FakeAudioOutput.h"
#include "support/FakeExternalPlayer.h"
#include "support/FakeScheduler.h"
#include "support/Gate.h"
#include "support/MemoryDefaults.h"

#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QTemporaryDir>

#include <bit>

using namespace pendril;

namespace {

// A controller on fakes: outputs made on demand, two installed outside players.
struct Harness {
    test::MemoryDefaults defaults;
    // Declared after defaults, which it takes by reference, so defaults is built first.
    AppSettings settings{defaults};
    test::FakeScheduler scheduler;
    // Not owning; filled by the factory below.
    QList<test::FakeAudioOutput*> outputs;
    test::FakeExternalPlayer* appleMusic = nullptr;
    test::FakeExternalPlayer* spotify = nullptr;
    std::unique_ptr<MusicController> music;
    QList<bool> announced;

    explicit Harness(bool appleMusicInstalled = true, bool spotifyInstalled = true)
    {
        auto apple = std::make_unique<test::FakeExternalPlayer>(appleMusicInstalled);
        auto spot = std::make_unique<test::FakeExternalPlayer>(spotifyInstalled);
        appleMusic = apple.get();
        spotify = spot.get();
        music = std::make_unique<MusicController>(
            settings, scheduler,
            [this] {
                auto output = std::make_unique<test::FakeAudioOutput>();
                outputs << output.get();
                return output;
            },
            std::move(apple), std::move(spot));
        QObject::connect(music.get(), &MusicController::isPlayingChanged,
                         [this](bool playing) { announced << playing; });
    }

    float targetGain() const
    {
        // Requires an ambient player; it dereferences one without checking.
        return std::bit_cast<float>(music->ambient()->synth()->targetGainBits.load());
    }
    // Checks ambient first, so before any play this is false instead of reading through a null
    // pointer.
    bool noiseAudible() const { return music->ambient() && targetGain() == 1.0f; }
};

const QString deepWork = QStringLiteral("Deep Work");

} // namespace

TEST(MusicController, AmbientPlaysOnceAndPausesWithTheSettingsKindAndVolume)
{
    Harness h;
    EXPECT_FALSE(h.music->isPlaying());
    // The noise player is only made on the first play.
    EXPECT_EQ(h.music->ambient(), nullptr);

    h.settings.setAmbientSound(AmbientSound::brown);
    h.settings.setMusicVolume(0.3);
    h.music->play();
    // With no source set, play goes to the noise and makes exactly one output.
    ASSERT_EQ(h.outputs.size(), 1);
    EXPECT_TRUE(h.music->isPlaying());
    EXPECT_TRUE(h.noiseAudible());
    EXPECT_EQ(h.music->ambient()->sound(), NoiseKind::brown);
    EXPECT_EQ(h.outputs[0]->volume, 0.3f);

    // The same source again does nothing.
    h.music->play();
    EXPECT_EQ(h.outputs[0]->starts, 1);

    h.music->pause();
    EXPECT_FALSE(h.music->isPlaying());
    EXPECT_FALSE(h.noiseAudible());
    h.music->pause();
    // Repeated pauses and plays of the same source announce nothing: only one true and one false.
    EXPECT_EQ(h.announced, (QList<bool>{true, false}));

    // The player is made once and kept.
    h.music->play();
    // The factory is not called again; the same output is reused.
    EXPECT_EQ(h.outputs.size(), 1);
    EXPECT_TRUE(h.noiseAudible());
}

TEST(MusicController, FailedOutputStillCountsAsPlaying)
{
    Log::Capture log;
    Harness h;
    h.settings.setMusicSource(MusicSource::ambient);
    h.music->play();
    h.music->pause();
    // Set after the pause, and the scheduler is moved past the 3-second delayed stop, so the next
    // play has to start the output again and fails.
    h.outputs[0]->failure = QStringLiteral("no device");
    h.scheduler.advance(5);
    h.music->play();
    // isPlaying reflects the request, not whether anything is heard.
    EXPECT_TRUE(h.music->isPlaying());
    EXPECT_FALSE(h.noiseAudible());
    EXPECT_EQ(log.lines(),
              QStringList{QStringLiteral("Pendril: couldn't start audio engine: no device")});
}

TEST(MusicController, SaysWhyTheNoiseIsSilentUntilADeviceOrAPauseEndsIt)
{
    Log::Capture log;
    Harness h;
    int changes = 0;
    QObject::connect(h.music.get(), &MusicController::soundProblemChanged, [&] { ++changes; });
    h.settings.setMusicSource(MusicSource::ambient);
    h.music->play();
    h.music->pause();
    h.scheduler.advance(5);
    // A start that works raises no problem and emits no signal.
    EXPECT_EQ(h.music->soundProblem(), std::nullopt);
    EXPECT_EQ(changes, 0);

    h.outputs[0]->failure = QStringLiteral("no device");
    h.music->play();
    EXPECT_EQ(h.music->soundProblem(), QStringLiteral("no device"));
    EXPECT_EQ(changes, 1);

    // A device comes: heard, and nothing more to say.
    h.outputs[0]->failure.clear();
    // The configuration change restarts the output, which now works; this clears the problem and
    // emits the second change.
    h.outputs[0]->changeConfiguration();
    EXPECT_TRUE(h.noiseAudible());
    EXPECT_EQ(h.music->soundProblem(), std::nullopt);
    EXPECT_EQ(changes, 2);

    // Failing again, then paused: nothing is meant to play, so nothing is wrong.
    h.music->pause();
    // Past the delayed stop, so the next play must start the output again.
    h.scheduler.advance(5);
    h.outputs[0]->failure = QStringLiteral("no device");
    h.music->play();
    ASSERT_TRUE(h.music->soundProblem());
    h.music->pause();
    EXPECT_EQ(h.music->soundProblem(), std::nullopt);

    // An outside player has no sound output of Pendril's to fail.
    h.settings.setMusicSource(MusicSource::spotify);
    // Switching to an outside player leaves soundProblem empty.
    h.music->play();
    EXPECT_TRUE(h.music->isPlaying());
    EXPECT_EQ(h.music->soundProblem(), std::nullopt);
}

// A machine whose sound system does not answer for a while (it ends with "Host is down"): a
// phase's Start plays the noise without waiting on it, and the failure, once told, is what the
// sound button says.
TEST(MusicController, AnOutputSlowToOpenHoldsNothingUpAndItsFailureIsSaid)
{
    Log::Capture log;
    test::MemoryDefaults defaults;
    AppSettings settings(defaults);
    settings.setMusicSource(MusicSource::ambient);
    test::FakeScheduler scheduler;
    const QTemporaryDir devices;
    const QString down = QStringLiteral("ALSA: Couldn't open audio device: Host is down");
    test::Gate soundSystem;
    // No outside players are given, so only the noise path is used.
    MusicController music(
        settings, scheduler,
        [&] {
            return std::make_unique<SdlAudioOutput>(
                [&] {
                    // The loader waits at the gate. Play must return without it, since the gate is
                    // opened only after play returns and isPlaying has been checked.
                    soundSystem.pass();
                    // The loader reports failure with the text down, which becomes the logged
                    // message and the sound problem.
                    return SdlLibrary::Loaded(down);
                },
                SoundDeviceWatch::Places{devices.filePath("snd"), devices.filePath("run")});
        },
        nullptr, nullptr);
    // Opens the gate on any exit, so a failing ASSERT does not leave the loader waiting.
    const auto letGo = qScopeGuard([&] { soundSystem.open(); });

    music.play();
    EXPECT_TRUE(music.isPlaying());
    ASSERT_TRUE(test::waitUntil([&] { return soundSystem.reached(); }));
    EXPECT_EQ(music.soundProblem(), std::nullopt) << "nothing known yet";

    soundSystem.open();
    // The failure is told asynchronously, so the test waits for it to arrive.
    ASSERT_TRUE(test::waitUntil([&] { return music.soundProblem().has_value(); }));
    EXPECT_EQ(music.soundProblem(), down);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(log.lines(), QStringList{"Pendril: couldn't start audio engine: " + down});
}

TEST(MusicController, NoMusicSourceStopsTheNoise)
{
    Harness h;
    h.music->play();
    h.settings.setMusicSource(MusicSource::none);
    // Playing with source none pauses what was playing and reports not playing.
    h.music->play();
    EXPECT_FALSE(h.music->isPlaying());
    EXPECT_FALSE(h.noiseAudible());
    EXPECT_EQ(h.announced, (QList<bool>{true, false}));
}

TEST(MusicController, SamePlaylistResumesAndANewOneStartsAfresh)
{
    Harness h;
    h.settings.setMusicSource(MusicSource::appleMusic);
    h.settings.setAppleMusicPlaylist(deepWork);
    h.music->play();
    h.music->pause();
    h.music->play();
    h.music->pause();
    h.settings.setAppleMusicPlaylist(QStringLiteral("Lo-fi"));
    h.music->play();
    // Playing the same playlist again sends a bare "play"; a changed playlist sends "play" with
    // its name.
    EXPECT_EQ(h.appleMusic->calls,
              (QStringList{"play Deep Work", "pause", "play", "pause", "play Lo-fi"}));
    EXPECT_TRUE(h.spotify->calls.isEmpty());

    // Each player remembers its own playlist.
    h.settings.setMusicSource(MusicSource::spotify);
    h.settings.setSpotifyPlaylist(deepWork);
    // While playing, syncSettings pauses the old player and starts the new one with its own
    // playlist.
    h.music->syncSettings();
    EXPECT_EQ(h.appleMusic->calls.constLast(), QStringLiteral("pause"));
    EXPECT_EQ(h.spotify->calls, QStringList{"play Deep Work"});
}

TEST(MusicController, PlaylistTextReachesThePlayerAsTheUserGaveIt)
{
    // Each player takes from the text only what it checks itself (the link rule, or the name's
    // first 300 characters), so the controller passes it whole, empty text included.
    Harness h;
    // 400 characters, more than the 300 a name is cut to by the player itself.
    const QString long400(400, u'x');
    h.settings.setMusicSource(MusicSource::spotify);
    h.settings.setSpotifyPlaylist(long400);
    h.music->play();
    h.music->pause();
    h.settings.setSpotifyPlaylist(QString());
    h.music->play();
    // Empty text still reaches the player, as "play " with a trailing space.
    EXPECT_EQ(h.spotify->calls, (QStringList{"play " + long400, "pause", "play "}));
}

TEST(MusicController, PlayerThatIsNotInstalledPlaysNothing)
{
    Harness h(/*appleMusicInstalled=*/false);
    h.music->play();
    h.settings.setMusicSource(MusicSource::appleMusic);
    // The earlier noise is paused and nothing is sent to a player that is not installed.
    h.music->play();
    EXPECT_FALSE(h.music->isPlaying());
    EXPECT_FALSE(h.noiseAudible()) << "what played before is paused";
    EXPECT_TRUE(h.appleMusic->calls.isEmpty());
    h.music->pause();
    // Pause does not reach the player that is not installed either.
    EXPECT_TRUE(h.appleMusic->calls.isEmpty());
}

TEST(MusicController, SyncSettingsSwitchesSourceOnlyWhilePlaying)
{
    Harness h;
    h.music->play();
    h.settings.setMusicSource(MusicSource::appleMusic);
    h.music->syncSettings();
    EXPECT_TRUE(h.music->isPlaying());
    EXPECT_FALSE(h.noiseAudible());
    // No Apple Music playlist is set, so the command carries empty text.
    EXPECT_EQ(h.appleMusic->calls, QStringList{"play "});

    h.music->pause();
    h.settings.setMusicSource(MusicSource::spotify);
    h.music->syncSettings();
    // While paused, syncSettings starts nothing.
    EXPECT_FALSE(h.music->isPlaying());
    EXPECT_TRUE(h.spotify->calls.isEmpty());
}

TEST(MusicController, VolumeAndKindChangesAreHeardAtOnceWithoutARestart)
{
    Harness h;
    // Without a noise player yet, syncing makes no output.
    h.music->syncSettings(); // no player yet: nothing to do
    EXPECT_TRUE(h.outputs.isEmpty());

    h.music->play();
    h.settings.setMusicVolume(0.9);
    h.settings.setAmbientSound(AmbientSound::pink);
    h.music->syncSettings();
    EXPECT_EQ(h.outputs[0]->volume, 0.9f);
    EXPECT_EQ(h.music->ambient()->synth()->kindRaw.load(), int(NoiseKind::pink));
    // Volume and kind change without a stop or a second start.
    EXPECT_EQ(h.outputs[0]->starts, 1);
    EXPECT_EQ(h.outputs[0]->stops, 0);
    // No second announcement either.
    EXPECT_EQ(h.announced, QList<bool>{true});

    // Also while paused, for the next play.
    h.music->pause();
    h.settings.setMusicVolume(0.2);
    h.music->syncSettings();
    EXPECT_EQ(h.outputs[0]->volume, 0.2f);
}

TEST(MusicController, OpenReachesTheChosenPlayer)
{
    Harness h;
    // The noise source and none have no outside player, so both give nullptr.
    EXPECT_EQ(h.music->externalPlayer(MusicSource::ambient), nullptr);
    EXPECT_EQ(h.music->externalPlayer(MusicSource::none), nullptr);
    h.music->externalPlayer(MusicSource::spotify)->open();
    EXPECT_EQ(h.spotify->calls, QStringList{"open"});
    EXPECT_TRUE(h.appleMusic->calls.isEmpty());
}
