// Runs against a virtual X server (run-on-x-server); the test writes the active window on the
// root window as a window manager would.

#include "platform/linux/x11/X11ActivationMonitor.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

using namespace pendril;

namespace {

// Writes _NET_ACTIVE_WINDOW on the root window, as a window manager does.
class FakeWindowManager {
public:
    void activate(XcbConnection::Window window)
    {
        xcb_change_property(m_x->get(), XCB_PROP_MODE_REPLACE, m_x->root(),
                            m_x->atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 32, 1, &window);
        xcb_flush(m_x->get());
    }

private:
    std::shared_ptr<XcbConnection> m_x = XcbConnection::open();
};

} // namespace

TEST(X11ActivationMonitor, TellsEachChangeOfTheActiveWindowOnlyWhileWatching)
{
    ASSERT_TRUE(XcbConnection::open()) << "run under an X server";
    FakeWindowManager manager;
    manager.activate(0x200001);
    X11ActivationMonitor monitor(XcbConnection::open());
    ASSERT_TRUE(monitor.available());
    QList<quint64> told;
    QObject::connect(&monitor, &ActivationMonitor::activeWindowChanged,
                     [&told](quint64 window) { told << window; });

    // Off: nothing is told.
    manager.activate(0x200002);
    pendril::test::runEventLoop(200);
    EXPECT_TRUE(told.isEmpty());

    // Watching starts from the window active then: writing it again is no change.
    monitor.setWatching(true);
    manager.activate(0x200002);
    manager.activate(0x300005);
    ASSERT_TRUE(pendril::test::waitUntil([&told] { return !told.isEmpty(); }));
    // None active: a window the server doesn't know of took the focus.
    manager.activate(0);
    ASSERT_TRUE(pendril::test::waitUntil([&told] { return told.size() >= 2; }));
    pendril::test::runEventLoop(100);
    EXPECT_EQ(told, (QList<quint64>{0x300005, 0}));

    monitor.setWatching(false);
    manager.activate(0x200001);
    pendril::test::runEventLoop(200);
    EXPECT_EQ(told.size(), 2);
}

TEST(X11ActivationMonitor, WithoutAnXServerItIsUnavailableAndWatchingDoesNothing)
{
    X11ActivationMonitor monitor(nullptr);
    EXPECT_FALSE(monitor.available());
    monitor.setWatching(true);
    monitor.setWatching(false);
}
