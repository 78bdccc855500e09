#include "ui/window/WindowEnvironment.h"

#include "../ServicesModel.h"

#include <gtest/gtest.h>

using namespace pendril;

TEST(WindowEnvironment, RunningAppsComeFromTheGuardsDesktopWhereItCanTell)
{
    test::ServicesModel s;
    const RunningAppPtr chat = test::makeApp(42, QStringLiteral("chat"));
    s.frontApps->running = {chat};
    const WindowEnvironment environment = WindowEnvironment::system(*s.model, nullptr);
    ASSERT_TRUE(environment.runningApps);
    EXPECT_EQ(environment.runningApps(), QList<RunningAppPtr>{chat});
    // Asked each time the menu opens.
    s.frontApps->running.clear();
    EXPECT_TRUE(environment.runningApps().isEmpty());

    // Where the desktop cannot tell (Wayland) there is no such source, so no "Open now" group.
    s.frontApps->isAvailable = false;
    EXPECT_FALSE(WindowEnvironment::system(*s.model, nullptr).runningApps);
}
