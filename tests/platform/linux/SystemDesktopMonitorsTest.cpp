#include "platform/ActivationMonitor.h"
#include "platform/MouseDownMonitor.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace pendril;

// Runs in two programs: on a virtual X server with Qt's X11 platform, where both monitors watch
// it, and offscreen, where the program's windows are no X windows and nothing is watched, even
// with an X server at hand.
TEST(SystemDesktopMonitors, WatchTheXServerWhereTheWindowsAreXWindows)
{
    const std::unique_ptr<MouseDownMonitor> presses = makeSystemMouseDownMonitor();
    const std::unique_ptr<ActivationMonitor> activations = makeSystemActivationMonitor();
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
        ASSERT_NE(presses, nullptr);
        ASSERT_NE(activations, nullptr);
        EXPECT_TRUE(presses->available());
        EXPECT_TRUE(activations->available());
    } else {
        EXPECT_EQ(presses, nullptr);
        EXPECT_EQ(activations, nullptr);
    }
}
