// Runs on a private session bus (dbus-run-session) against a fake of the accessibility bus's
// service on a connection of its own.

#include "platform/linux/atspi/AtspiAccessibilitySwitch.h"

#include "support/EventLoop.h"
#include "support/FakeAccessibilityBus.h"

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusVariant>

using namespace pendril;
using namespace pendril::test;

namespace {

constexpr int patience = 30000;

// Sets the switch as another program would.
void setFromOutside(bool on)
{
    QDBusMessage set = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    set << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled")
        << QVariant::fromValue(QDBusVariant(on));
    QDBusConnection::sessionBus().call(set, QDBus::NoBlock);
}

} // namespace

TEST(AtspiAccessibilitySwitch, ReadsFollowsAndSwitchesOn)
{
    struct Case {
        const char* what;
        bool enabled;
        bool screenReader;
        bool on;
    };
    for (const Case& c : {Case{"off", false, false, false}, Case{"on", true, false, true},
                          Case{"for a screen reader", false, true, true}}) {
        SCOPED_TRACE(c.what);
        FakeAccessibilityBus bus(QStringLiteral("fake-accessibility-bus"));
        ASSERT_TRUE(bus.publish());
        bus.enabled = c.enabled;
        bus.screenReader = c.screenReader;
        AtspiAccessibilitySwitch access(QDBusConnection::sessionBus());
        ASSERT_TRUE(
            waitUntil([&bus] { return bus.calls.contains(QStringLiteral("GetAll")); }, patience));
        EXPECT_TRUE(waitUntil([&] { return access.isOn() == c.on; }, patience));
    }

    FakeAccessibilityBus bus(QStringLiteral("fake-accessibility-bus"));
    ASSERT_TRUE(bus.publish());
    bus.enabled = false;
    AtspiAccessibilitySwitch access(QDBusConnection::sessionBus());
    int changes = 0;
    QObject::connect(&access, &AccessibilitySwitch::changed, [&changes] { ++changes; });
    std::optional<std::optional<QString>> result;
    access.switchOn([&result](const std::optional<QString>& error) { result = error; });
    ASSERT_TRUE(waitUntil([&result] { return result.has_value(); }, patience));
    EXPECT_EQ(*result, std::nullopt);
    EXPECT_TRUE(bus.enabled);
    EXPECT_TRUE(access.isOn());

    // Switched off elsewhere, then on again.
    setFromOutside(false);
    EXPECT_TRUE(waitUntil([&access] { return !access.isOn(); }, patience));
    setFromOutside(true);
    EXPECT_TRUE(waitUntil([&access] { return access.isOn(); }, patience));
    EXPECT_EQ(changes, 3);
}

TEST(AtspiAccessibilitySwitch, WithoutTheBusSwitchingOnTellsWhy)
{
    AtspiAccessibilitySwitch access(QDBusConnection::sessionBus());
    std::optional<std::optional<QString>> result;
    access.switchOn([&result](const std::optional<QString>& error) { result = error; });
    ASSERT_TRUE(waitUntil([&result] { return result.has_value(); }, patience));
    ASSERT_TRUE(result->has_value());
    EXPECT_FALSE((*result)->isEmpty());
    EXPECT_FALSE(access.isOn());
}
