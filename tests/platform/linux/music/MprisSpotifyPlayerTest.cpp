// Runs on a private session bus (dbus-run-session) against a fake player registered on its own
// connection, so every call crosses the bus as a real message.

#include "platform/linux/music/MprisSpotifyPlayer.h"

#include "core/base/Log.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>

using namespace pendril;

// The player's side of the media-player interface, recording each call as one line.
class FakeMediaPlayer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")

public:
    // Each method the player receives over the bus is added here as one line, such as "OpenUri "
    // followed by the URI. Tests clear it between commands and compare the whole list, so an extra
    // or late call shows up.
    QStringList calls;
    // While set, every call is answered with an error.
    bool failing = false;

public slots:
    void OpenUri(const QString& uri) { record(QStringLiteral("OpenUri ") + uri); }
    void Play() { record(QStringLiteral("Play")); }
    void Pause() { record(QStringLiteral("Pause")); }

private:
    // The call is recorded before any error is sent, so a refused call still counts for
    // waitForCalls. sendErrorReply answers the message being handled, so it only works inside a
    // slot invoked over the bus.
    void record(const QString& call)
    {
        calls << call;
        if (failing) {
            sendErrorReply(QDBusError::Failed, QStringLiteral("not now"));
        }
    }
};

namespace {

// A web link with a query string. The player is expected to send it as playlistUri, with the query
// dropped.
const QString playlistLink =
    QStringLiteral("https://open.spotify.com/playlist/37i9dQZF1DX8NTLI2TtZa6?si=abc");
const QString playlistUri = QStringLiteral("spotify:playlist:37i9dQZF1DX8NTLI2TtZa6");

// A player on the test's bus, with installed apps and launches faked, and a fake media player
// that comes onto the bus when asked (or when "launched").
struct Harness {
    QStringList installed{QStringLiteral("com.spotify.Client")};
    QStringList launched;
    bool appearOnLaunch = true;
    // This is a separately named connection, so the fake's service and object belong to another
    // bus client than the player's session connection. connectToBus with a name already in use
    // returns that same connection, which is why the destructor unregisters.
    QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                               QStringLiteral("fake-media-player"));
    FakeMediaPlayer fake;
    // The player is built in the constructor body, after the fake object is exported, because its
    // launch callback captures this.
    std::unique_ptr<MprisSpotifyPlayer> player;

    // The object is exported at construction, but the service name is only taken in appear().
    // Until then the player sees no owner on the bus.
    Harness()
    {
        EXPECT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
        EXPECT_TRUE(connection.registerObject(MprisSpotifyPlayer::path, &fake,
                                              QDBusConnection::ExportAllSlots));
        player = std::make_unique<MprisSpotifyPlayer>(
            QDBusConnection::sessionBus(),
            DesktopApps{[this](const QString& id) { return installed.contains(id); },
                        [this](const QString& id) {
                            // The fake launch records the desktop id. Unless appearOnLaunch is
                            // cleared, it takes the name at once, as if the app had started.
                            launched << id;
                            if (appearOnLaunch) {
                                appear();
                            }
                        }});
    }

    // Releases the name and the object, so the next test's Harness can register them again on the
    // shared named connection.
    ~Harness()
    {
        connection.unregisterService(MprisSpotifyPlayer::service);
        connection.unregisterObject(MprisSpotifyPlayer::path);
    }

    void appear()
    {
        // Fails if the name already has an owner, for example a real player on a desktop session
        // bus.
        EXPECT_TRUE(connection.registerService(MprisSpotifyPlayer::service))
            << "the name is taken: run under dbus-run-session, not on a desktop's bus";
    }

    // Uses >= so extra calls don't make it time out. Callers check the exact list afterwards.
    bool waitForCalls(qsizetype count)
    {
        return test::waitUntil([&] { return fake.calls.size() >= count; });
    }
};

} // namespace

// Ids match exactly and case-sensitively: only "spotify" and "com.spotify.Client" count. A
// DesktopApps without functions reports not installed.
TEST(MprisSpotifyPlayer, InstalledUnderEitherDesktopId)
{
    const std::vector<std::pair<QStringList, bool>> cases{
        {{}, false},
        {{"spotify"}, true},
        {{"com.spotify.Client"}, true},
        {{"com.spotify.client"}, false},
        {{"org.other.Player"}, false},
    };
    for (const auto& [ids, expected] : cases) {
        MprisSpotifyPlayer player(QDBusConnection::sessionBus(),
                                  {[&ids](const QString& id) { return ids.contains(id); }, {}});
        EXPECT_EQ(player.isInstalled(), expected) << ids.join(u',').toStdString();
    }
    MprisSpotifyPlayer unwired(QDBusConnection::sessionBus(), {});
    EXPECT_FALSE(unwired.isInstalled());
}

TEST(MprisSpotifyPlayer, ValidLinkIsOpenedAsItsUriAndAnythingElsePlays)
{
    Harness h;
    h.appear();
    // Surrounding whitespace is trimmed before the link check. No text, empty text, a name, or
    // text that is not a valid URI all fall back to a plain Play.
    const std::vector<std::pair<std::optional<QString>, QString>> cases{
        {playlistLink, "OpenUri " + playlistUri},
        {QStringLiteral("  ") + playlistUri + QStringLiteral("\n"), "OpenUri " + playlistUri},
        {std::nullopt, "Play"},
        {QString(), "Play"},
        {QStringLiteral("spotify:playlist:x\"; rm -rf ~"), "Play"},
        {QStringLiteral("Deep Work"), "Play"},
    };
    for (const auto& [text, expected] : cases) {
        h.fake.calls.clear();
        h.player->play(text);
        ASSERT_TRUE(h.waitForCalls(1)) << text.value_or("(none)").toStdString();
        EXPECT_EQ(h.fake.calls, QStringList{expected}) << text.value_or("(none)").toStdString();
    }
    // The service was present before any command, so nothing was launched.
    EXPECT_TRUE(h.launched.isEmpty());

    h.fake.calls.clear();
    h.player->pause();
    ASSERT_TRUE(h.waitForCalls(1));
    EXPECT_EQ(h.fake.calls, QStringList{"Pause"});
}

TEST(MprisSpotifyPlayer, OnlyTheLatestOfQuickCommandsIsSent)
{
    // The owner question is asked per command; an answer that a newer command overtook is
    // dropped, so a pause right after a play is never followed by that play.
    Harness h;
    h.appear();
    h.player->play(playlistLink);
    h.player->pause();
    ASSERT_TRUE(h.waitForCalls(1));
    // Gives an overtaken Play time to arrive if it were going to, so the exact-list check below
    // can catch it.
    test::runEventLoop(100);
    EXPECT_EQ(h.fake.calls, QStringList{"Pause"});
}

// The name is absent at first. The launch makes the fake appear, and only then is OpenUri sent.
TEST(MprisSpotifyPlayer, PlayLaunchesAnAbsentPlayerAndSendsOnceItAppears)
{
    Harness h;
    h.player->play(playlistLink);
    ASSERT_TRUE(h.waitForCalls(1));
    EXPECT_EQ(h.launched, QStringList{"com.spotify.Client"});
    EXPECT_EQ(h.fake.calls, QStringList{"OpenUri " + playlistUri});
}

TEST(MprisSpotifyPlayer, PauseWithoutAPlayerOnTheBusDoesNothing)
{
    Harness h;
    h.player->pause();
    test::runEventLoop(200);
    EXPECT_TRUE(h.launched.isEmpty());
    // A player that shows up later is not sent the pause either.
    h.appear();
    test::runEventLoop(200);
    EXPECT_TRUE(h.fake.calls.isEmpty());
}

// The launch does not bring the player up, so the Play is still pending when the pause comes.
TEST(MprisSpotifyPlayer, PauseDuringALaunchDropsThePendingPlay)
{
    Harness h;
    h.appearOnLaunch = false;
    h.player->play(std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return !h.launched.isEmpty(); }));
    h.player->pause();
    h.appear();
    test::runEventLoop(200);
    // Whether Pause arrives depends on whether its owner check ran before appear(). The earlier
    // Play must never be sent.
    EXPECT_TRUE(h.fake.calls.isEmpty() || h.fake.calls == QStringList{"Pause"})
        << h.fake.calls.join(u',').toStdString();
    EXPECT_FALSE(h.fake.calls.contains(QStringLiteral("Play")));
}

TEST(MprisSpotifyPlayer, OpenLaunchesOnlyAnInstalledPlayer)
{
    Harness h;
    h.appearOnLaunch = false;
    h.player->open();
    // Checked right after the call with no waiting, so open() launches synchronously.
    EXPECT_EQ(h.launched, QStringList{"com.spotify.Client"});
    h.installed.clear();
    // With nothing installed, neither open() nor a play of an absent player launches again, so the
    // count stays at one.
    h.player->open();
    h.player->play(playlistLink);
    test::runEventLoop(200);
    EXPECT_EQ(h.launched, QStringList{"com.spotify.Client"});
}

TEST(MprisSpotifyPlayer, RefusedCallIsLogged)
{
    // The capture is created before the Harness, so it collects every log line the player writes.
    Log::Capture log;
    Harness h;
    h.fake.failing = true;
    h.appear();
    h.player->play(std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return !log.lines().isEmpty(); }));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Pendril: Spotify Play failed: not now")});
}

#include "MprisSpotifyPlayerTest.moc"
