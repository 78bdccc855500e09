#include "shell/DisplayPlatform.h"

#include <gtest/gtest.h>

#include <tuple>

namespace DisplayPlatform = pendril::DisplayPlatform;
using Session = DisplayPlatform::Session;

TEST(DisplayPlatform, AWaylandSessionGoesThroughXWaylandWhereItExistsUnlessTheUserChose)
{
    const QList<std::tuple<Session, std::optional<QByteArray>>> cases{
        // GNOME, Plasma, sway: XWayland is there.
        {{"", "wayland", "wayland-0", ":0"}, "xcb;wayland"},
        // A session type that says nothing, with a Wayland display.
        {{"", "", "wayland-1", ":1"}, "xcb;wayland"},
        // No XWayland: Qt's own choice, natively.
        {{"", "wayland", "wayland-0", ""}, std::nullopt},
        // The user's choice stands.
        {{"wayland", "wayland", "wayland-0", ":0"}, std::nullopt},
        {{"xcb", "wayland", "wayland-0", ":0"}, std::nullopt},
        // An X11 session, even with a Wayland display around.
        {{"", "x11", "wayland-0", ":0"}, std::nullopt},
        {{"", "", "", ":0"}, std::nullopt},
    };
    for (const auto& [session, expected] : cases) {
        EXPECT_EQ(DisplayPlatform::choice(session), expected)
            << session.userChoice.constData() << '|' << session.sessionType.constData() << '|'
            << session.waylandDisplay.constData() << '|' << session.x11Display.constData();
    }
}

TEST(DisplayPlatform, APlatformArgumentIsTheUsersChoice)
{
    qunsetenv("QT_QPA_PLATFORM");
    const char* const plain[] = {"pendril"};
    EXPECT_EQ(Session::current(1, plain).userChoice, QByteArray());
    const char* const chosen[] = {"pendril", "-platform", "wayland"};
    EXPECT_EQ(Session::current(3, chosen).userChoice, QByteArray("wayland"));
    const char* const dangling[] = {"pendril", "-platform"};
    EXPECT_EQ(Session::current(2, dangling).userChoice, QByteArray());
}
