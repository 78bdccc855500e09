// Runs on a private session bus against a fake settings portal, so the reply and the change
// signal cross the bus as real messages.

#include "platform/linux/portal/PortalMotionPreference.h"

#include "platform/linux/portal/PortalSetting.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

using namespace pendril;

// The settings portal's reading side: one value, wrapped twice like the portal's Read does.
class FakeSettingsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    // The value the fake hands back for the motion key. Each test sets it before the preference is
    // made, so the first Read already sees it.
    QVariant animations = true;

public slots:
    // Exported as a D-Bus method by ExportAllSlots. The outer QDBusVariant is the reply's variant
    // and the inner one holds the value, so the preference under test has to unwrap twice to reach
    // the boolean.
    QDBusVariant Read(const QString& name, const QString& key)
    {
        if (name == PortalMotionPreference::settingsNamespace &&
            key == PortalMotionPreference::key) {
            return QDBusVariant(QVariant::fromValue(QDBusVariant(animations)));
        }
        // Any other namespace or key gets an empty string, wrapped the same way. A preference that
        // asked for the wrong key would then see a non-boolean and keep its default.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QString())));
    }
};

namespace {

// Publishes the fake on its own named connection, apart from the session bus connection the
// preference uses, so calls and signals really travel over the bus. The destructor gives the name
// and object path back, so each loop iteration can publish afresh. Copies are deleted because two
// copies would unregister twice.
struct Portal {
    QDBusConnection connection =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
    FakeSettingsPortal portal;

    Portal()
    {
        EXPECT_TRUE(connection.registerObject(PortalSetting::path, &portal,
                                              QDBusConnection::ExportAllSlots));
        // Fails when the name is already owned, for example by a real portal on a desktop session
        // bus.
        EXPECT_TRUE(connection.registerService(PortalSetting::service))
            << "run under dbus-run-session, not on a desktop's bus";
    }

    ~Portal()
    {
        connection.unregisterService(PortalSetting::service);
        connection.unregisterObject(PortalSetting::path);
        // Drops the named connection so the next Portal's connectToBus with the same name gets a
        // new connection rather than the old one.
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    }

    Portal(const Portal&) = delete;
    Portal& operator=(const Portal&) = delete;

    // Unlike Read, the signal carries the value in a single variant.
    void announce(const QString& name, const QString& key, const QVariant& value)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            PortalSetting::path, PortalSetting::interface, QStringLiteral("SettingChanged"));
        signal << name << key << QVariant::fromValue(QDBusVariant(value));
        EXPECT_TRUE(connection.send(signal));
    }
};

} // namespace

TEST(PortalMotionPreference, ReadsTheDesktopSwitchThroughTheNestedVariant)
{
    // With false, the preference must flip to reduce and signal exactly once. With true, the
    // answer matches the starting state, so there must be no signal at all.
    for (const bool animations : {false, true}) {
        Portal portal;
        portal.portal.animations = animations;
        PortalMotionPreference preference(QDBusConnection::sessionBus());
        int changes = 0;
        QObject::connect(&preference, &PortalMotionPreference::reduceMotionChanged,
                         [&changes] { ++changes; });
        // Off until the answer arrives; "reduce" only when animations are off.
        EXPECT_FALSE(preference.reduceMotion());
        if (!animations) {
            ASSERT_TRUE(test::waitUntil([&] { return preference.reduceMotion(); }));
            EXPECT_EQ(changes, 1);
        } else {
            // Nothing happens in this branch, so only a fixed wait can show that no change came.
            test::runEventLoop(200);
            EXPECT_FALSE(preference.reduceMotion());
            EXPECT_EQ(changes, 0);
        }
    }
}

TEST(PortalMotionPreference, FollowsChangesOfItsKeyOnly)
{
    Portal portal;
    PortalMotionPreference preference(QDBusConnection::sessionBus());
    test::runEventLoop(100);
    ASSERT_FALSE(preference.reduceMotion());

    // Three announcements that must all be ignored: another namespace, another key, and a string
    // instead of a boolean.
    portal.announce(QStringLiteral("org.gnome.desktop.a11y"), PortalMotionPreference::key, false);
    portal.announce(PortalMotionPreference::settingsNamespace, QStringLiteral("cursor-size"),
                    false);
    portal.announce(PortalMotionPreference::settingsNamespace, PortalMotionPreference::key,
                    QStringLiteral("no"));
    test::runEventLoop(200);
    EXPECT_FALSE(preference.reduceMotion());

    // Only a boolean on the preference's own namespace and key moves it, in both directions.
    portal.announce(PortalMotionPreference::settingsNamespace, PortalMotionPreference::key, false);
    EXPECT_TRUE(test::waitUntil([&] { return preference.reduceMotion(); }));
    portal.announce(PortalMotionPreference::settingsNamespace, PortalMotionPreference::key, true);
    EXPECT_TRUE(test::waitUntil([&] { return !preference.reduceMotion(); }));
}

TEST(PortalMotionPreference, WithoutAPortalMotionStaysOn)
{
    // No Portal is published here, so the read gets no answer and motion stays on.
    PortalMotionPreference preference(QDBusConnection::sessionBus());
    test::runEventLoop(200);
    EXPECT_FALSE(preference.reduceMotion());

    // Names a connection that was never opened, so the preference cannot reach any bus.
    PortalMotionPreference unconnected(QDBusConnection(QStringLiteral("no-such-connection")));
    EXPECT_FALSE(unconnected.reduceMotion());
}

#include "PortalMotionPreferenceTest.moc"
