/*
 * Checks that LaunchAtLogin::set registers the login item when turned on and unregisters it when
 * turned off, and that a refusal from the item reaches the caller as a LoginItemError carrying the
 * system's message. The one-argument form is checked against the real item, which is a desktop
 * entry in the autostart folder under the configuration location.
 */
#include "app/LaunchAtLogin.h"

#include "support/FakeLoginItem.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <QStringList>

using namespace pendril;

TEST(LaunchAtLogin, OnRegistersOffUnregistersAndARefusalReachesTheCaller)
{
    test::FakeLoginItem item;
    LaunchAtLogin::set(true, item);
    LaunchAtLogin::set(false, item);
    EXPECT_EQ(item.calls, QStringList({"register", "unregister"}));

    // With refuse set, both turning on and turning off must throw; reaching the line after set
    // counts as a failure.
    item.refuse = true;
    for (const bool enabled : {true, false}) {
        try {
            LaunchAtLogin::set(enabled, item);
            ADD_FAILURE() << "no error for " << enabled;
        } catch (const LoginItemError& error) {
            EXPECT_STREQ(error.what(), "The operation couldn't be completed.");
        }
    }
}

TEST(LaunchAtLogin, TheSystemItemIsAnEntryInTheUsersAutostartFolder)
{
    const QString entry = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                          QStringLiteral("/autostart/pendril.desktop");
    // The entry must live under XDG_CONFIG_HOME, so the test writes only to its own configuration
    // folder.
    ASSERT_TRUE(entry.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME"))) << "not a test folder";
    LaunchAtLogin::set(true);
    EXPECT_TRUE(QFile::exists(entry));
    LaunchAtLogin::set(false);
    EXPECT_FALSE(QFile::exists(entry));
    // Turning off a second time, with no entry left to remove, must still return without throwing.
    LaunchAtLogin::set(false);
}
