// Runs against a virtual X server (run-on-x-server); the presses are made with the server's test
// extension, as a pointer would make them.

#include "platform/linux/x11/X11MouseDownMonitor.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

using namespace pendril;

namespace {

// Presses and releases a button through the server's test extension.
class FakePointer {
public:
    void click(std::uint8_t button)
    {
        for (const std::uint8_t type : {XCB_BUTTON_PRESS, XCB_BUTTON_RELEASE}) {
            xcb_test_fake_input(m_x->get(), type, button, XCB_CURRENT_TIME, m_x->root(), 0, 0, 0);
        }
        xcb_flush(m_x->get());
    }

private:
    std::shared_ptr<XcbConnection> m_x = XcbConnection::open();
};

} // namespace

TEST(X11MouseDownMonitor, HearsClicksAnywhereOnlyWhileWatchingAndNeverTheWheel)
{
    ASSERT_TRUE(XcbConnection::open()) << "run under an X server";
    X11MouseDownMonitor monitor(XcbConnection::open());
    ASSERT_TRUE(monitor.available());
    int presses = 0;
    QObject::connect(&monitor, &MouseDownMonitor::mouseDown, [&presses] { ++presses; });
    FakePointer pointer;

    // Off: nothing is heard.
    pointer.click(1);
    pendril::test::runEventLoop(200);
    EXPECT_EQ(presses, 0);

    monitor.setWatching(true);
    pointer.click(1);
    ASSERT_TRUE(pendril::test::waitUntil([&presses] { return presses == 1; }));
    // A wheel step, then a right click: only the click counts.
    pointer.click(4);
    pointer.click(3);
    ASSERT_TRUE(pendril::test::waitUntil([&presses] { return presses >= 2; }));
    pendril::test::runEventLoop(100);
    EXPECT_EQ(presses, 2);

    monitor.setWatching(false);
    pointer.click(1);
    pendril::test::runEventLoop(200);
    EXPECT_EQ(presses, 2);
}

TEST(X11MouseDownMonitor, WithoutAnXServerItIsUnavailableAndWatchingDoesNothing)
{
    X11MouseDownMonitor monitor(nullptr);
    EXPECT_FALSE(monitor.available());
    monitor.setWatching(true);
    monitor.setWatching(false);
}
