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
    PortalSetting setting(QDBusConnection::sessionBus(), appearance, colorScheme);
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
