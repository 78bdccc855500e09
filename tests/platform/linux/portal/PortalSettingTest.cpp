// Runs on a private session bus against a fake settings portal, so the reply and the change
// signals cross the bus as real messages.

#include "platform/linux/portal/PortalSetting.h"

#include "support/EventLoop.h"
#include "support/FakeSettingsPortal.h"
#include "support/MainThreadCalls.h"

#include <gtest/gtest.h>

using namespace pendril;

namespace {

const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

} // namespace

TEST(PortalSetting, AFloodOfChangesCostsTheMainThreadABurstNotASignal)
{
    test::FakeSettingsPortal portal{QStringLiteral("fake-portal")};
    ASSERT_TRUE(portal.publish()) << "run under dbus-run-session, not on a desktop's bus";
    portal.values[{appearance, colorScheme}] = 2u;
    // The flood guard off: here every signal is to be heard.
    BusSignalGate::FloodGuard off;
    off.limit = 0;
    PortalSetting setting(QDBusConnection::sessionBus(), appearance, colorScheme, nullptr, off);
    QList<QVariant> answers;
    QObject::connect(&setting, &PortalSetting::answered,
                     [&answers](const QVariant& value) { answers << value; });
    ASSERT_TRUE(test::waitUntil([&] { return !answers.isEmpty(); }));
    EXPECT_EQ(answers, QList<QVariant>{2u});

    // Dark and light in turn, and changes of another key, as fast as the portal can send them;
    // then no preference, last.
    constexpr int flood = 4000;
    const test::MainThreadCalls calls;
    for (int i = 0; i < flood; ++i) {
        ASSERT_TRUE(portal.announce(appearance, QStringLiteral("accent-color"), 3u));
        ASSERT_TRUE(portal.announce(appearance, colorScheme, i % 2 == 0 ? 2u : 1u));
    }
    ASSERT_TRUE(portal.announce(appearance, colorScheme, 0u));
    ASSERT_TRUE(test::waitUntil([&] { return answers.constLast() == QVariant(0u); }, 60'000));
    // The bus passed on only the key's own changes, and the main thread took them in bursts.
    EXPECT_LT(answers.size(), flood / 20);
    EXPECT_LT(calls.count(), flood / 20);

    // The same value again is no change.
    const qsizetype before = answers.size();
    ASSERT_TRUE(portal.announce(appearance, colorScheme, 0u));
    ASSERT_TRUE(test::waitUntil([&] { return setting.changesHeard() == quint64(flood + 2); }));
    test::runEventLoop(2 * PortalSetting::burstMs);
    EXPECT_EQ(answers.size(), before);
}

TEST(PortalSetting, AFloodStopsTheListeningForAWhileAndTheSettingIsReadAfresh)
{
    test::FakeSettingsPortal portal{QStringLiteral("fake-portal")};
    ASSERT_TRUE(portal.publish()) << "run under dbus-run-session, not on a desktop's bus";
    portal.values[{appearance, colorScheme}] = 2u;
    // The clock stands still: every signal falls in one window.
    constexpr int limit = 100;
    BusSignalGate::FloodGuard guard;
    guard.limit = limit;
    guard.pauseMs = 50;
    guard.clock = [] { return qint64(0); };
    PortalSetting setting(QDBusConnection::sessionBus(), appearance, colorScheme, nullptr, guard);
    QList<QVariant> answers;
    QObject::connect(&setting, &PortalSetting::answered,
                     [&answers](const QVariant& value) { answers << value; });
    ASSERT_TRUE(test::waitUntil([&] { return !answers.isEmpty(); }));

    // The portal's signals say dark and light in turn while a read says "no preference": only a
    // read after the pause can answer that.
    portal.values[{appearance, colorScheme}] = 0u;
    for (int i = 0; i < 3 * limit; ++i) {
        ASSERT_TRUE(portal.announce(appearance, colorScheme, i % 2 == 0 ? 1u : 2u));
    }
    ASSERT_TRUE(test::waitUntil([&] { return answers.contains(QVariant(0u)); }, 60'000));
    EXPECT_GE(setting.floodPauses(), 1u);
}
