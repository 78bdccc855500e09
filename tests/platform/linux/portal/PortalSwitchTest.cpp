// Runs on a private session bus against a fake settings portal, so the reply and the change
// signal cross the bus as real messages.

#include "platform/linux/portal/PortalSwitch.h"

#include "platform/linux/DesktopSystemServices.h"
#include "support/EventLoop.h"
#include "support/FakeMotionPreference.h"
#include "support/FakeSettingsPortal.h"

#include <gtest/gtest.h>

using namespace pendril;

namespace {

// The namespace and key that the switch tests store in the fake's values map and announce. The map
// is keyed by the namespace and key pair.
const QString sound = QStringLiteral("org.gnome.desktop.sound");
const QString eventSounds = QStringLiteral("event-sounds");

// The switch's answers take a bus round trip; a fixed wait only where nothing may change.
constexpr int settleMs = 200;

// Each case makes a fresh Portal, so values stored for one case do not reach the next.
struct Portal {
    test::FakeSettingsPortal portal{QStringLiteral("fake-portal")};

    Portal()
    {
        EXPECT_TRUE(portal.publish()) << "run under dbus-run-session, not on a desktop's bus";
    }
};

} // namespace

TEST(PortalSwitch, TakesTheDesktopsBooleanAndKeepsItsFallbackForAnythingElse)
{
    // Each case gives the stored value (or none), the fallback, and the state expected once the
    // read has been answered.
    struct Case {
        const char* name;
        std::optional<QVariant> stored;
        bool fallback;
        bool expected;
    };
    // Only a real boolean replaces the fallback. The string "false", the number 0 and a missing
    // key all leave it. For example, "not a boolean" stores "false" with fallback true, expects
    // true, and so takes the branch with no change.
    const Case cases[] = {
        {"off", QVariant(false), true, false},
        {"on", QVariant(true), false, true},
        {"same as the fallback", QVariant(true), true, true},
        {"not a boolean", QVariant(QStringLiteral("false")), true, true},
        {"a number", QVariant(0u), true, true},
        {"unknown key", std::nullopt, true, true},
        {"unknown key, fallback off", std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Portal portal;
        if (c.stored) {
            portal.portal.values[{sound, eventSounds}] = *c.stored;
        }
        PortalSwitch setting(QDBusConnection::sessionBus(), sound, eventSounds, c.fallback);
        int changes = 0;
        QObject::connect(&setting, &PortalSwitch::changed, [&changes] { ++changes; });
        // The answer needs a bus round trip, so right after construction isOn still gives the
        // fallback.
        EXPECT_EQ(setting.isOn(), c.fallback);
        // The changed signal is expected exactly once, and only when the answer differs from the
        // fallback. An answer equal to the fallback must emit nothing.
        if (c.expected != c.fallback) {
            ASSERT_TRUE(test::waitUntil([&] { return setting.isOn() == c.expected; }));
            EXPECT_EQ(changes, 1);
        } else {
            // A fixed wait, because here nothing may change and no event marks the answer's
            // arrival.
            test::runEventLoop(settleMs);
            EXPECT_EQ(setting.isOn(), c.expected);
            EXPECT_EQ(changes, 0);
        }
    }
}

TEST(PortalSwitch, FollowsChangesOfItsOwnKeyOnly)
{
    Portal portal;
    portal.portal.values[{sound, eventSounds}] = true;
    PortalSwitch setting(QDBusConnection::sessionBus(), sound, eventSounds, true);
    test::runEventLoop(settleMs);

    // Ignored announcements: the same key in another namespace, another key in the same namespace,
    // and a string value.
    ASSERT_TRUE(
        portal.portal.announce(QStringLiteral("org.gnome.desktop.interface"), eventSounds, false));
    ASSERT_TRUE(portal.portal.announce(sound, QStringLiteral("input-feedback-sounds"), false));
    ASSERT_TRUE(portal.portal.announce(sound, eventSounds, QStringLiteral("no")));
    test::runEventLoop(settleMs);
    EXPECT_TRUE(setting.isOn());

    ASSERT_TRUE(portal.portal.announce(sound, eventSounds, false));
    EXPECT_TRUE(test::waitUntil([&] { return !setting.isOn(); }));
    ASSERT_TRUE(portal.portal.announce(sound, eventSounds, true));
    EXPECT_TRUE(test::waitUntil([&] { return setting.isOn(); }));
}

TEST(PortalSwitch, WithoutAPortalOrABusTheFallbackHolds)
{
    for (const bool fallback : {false, true}) {
        // On the session bus with no fake published, the read finds no service. The second switch
        // has no connected bus at all. Both must keep the fallback, for each fallback value.
        PortalSwitch nobodyAnswers(QDBusConnection::sessionBus(), sound, eventSounds, fallback);
        PortalSwitch unconnected(QDBusConnection(QStringLiteral("no-such-connection")), sound,
                                 eventSounds, fallback);
        test::runEventLoop(settleMs);
        EXPECT_EQ(nobodyAnswers.isOn(), fallback);
        EXPECT_EQ(unconnected.isOn(), fallback);
    }
}

namespace {

// Records each event id it is asked to play rather than playing a sound. The list belongs to the
// test and must outlive this object.
class RecordingSounds : public EventSounds {
public:
    QStringList* played;
    explicit RecordingSounds(QStringList* list)
        : played(list)
    {
    }
    std::optional<QString> play(const QString& eventID) override
    {
        played->append(eventID);
        return std::nullopt;
    }
};

} // namespace

// Event sounds are stored as off before the services are made. Until the portal answers, sounds
// still play, so the first play records the event id "complete".
TEST(DesktopSystemServicesOnBus, EndSoundsAreSilentWhileTheDesktopsEventSoundsAreOff)
{
    Portal portal;
    portal.portal
        .values[{DesktopSystemServices::soundNamespace, DesktopSystemServices::eventSoundsKey}] =
        false;
    QStringList played;
    DesktopSystemServices services(QDBusConnection::sessionBus(),
                                   std::make_unique<RecordingSounds>(&played),
                                   std::make_unique<test::FakeMotionPreference>());
    // Until the desktop has answered, sounds play.
    services.play(SystemServices::Sound::focusEnded);
    EXPECT_EQ(played, QStringList({"complete"}));

    // Plays breakEnded and reports whether the list grew. Each call that plays also appends, so
    // the list keeps growing while sounds are on.
    const auto playsNow = [&] {
        const qsizetype before = played.size();
        services.play(SystemServices::Sound::breakEnded);
        return played.size() > before;
    };
    // Waits until the stored off has arrived and silences the sound. The announced true must then
    // bring it back.
    ASSERT_TRUE(test::waitUntil([&] { return !playsNow(); }));
    ASSERT_TRUE(portal.portal.announce(DesktopSystemServices::soundNamespace,
                                       DesktopSystemServices::eventSoundsKey, true));
    EXPECT_TRUE(test::waitUntil(playsNow));
}
