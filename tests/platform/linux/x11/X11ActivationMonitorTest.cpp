// Runs against a virtual X server (run-on-x-server); the test writes the active window on the
// root window as a window manager would.

#include "platform/linux/x11/X11ActivationMonitor.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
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

TEST(X11ActivationMonitor, AsksTheWindowManagerToActivateAWindowWithTheUsersTime)
{
    ASSERT_TRUE(XcbConnection::open()) << "run under an X server";
    // The test is the window manager: it takes the requests sent to the root window.
    const std::shared_ptr<XcbConnection> manager = XcbConnection::open();
    const std::uint32_t mask =
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t* refused = xcb_request_check(
        manager->get(), xcb_change_window_attributes_checked(manager->get(), manager->root(),
                                                             XCB_CW_EVENT_MASK, &mask));
    const bool taken = refused == nullptr;
    std::free(refused);
    ASSERT_TRUE(taken) << "another window manager runs";

    X11ActivationMonitor monitor(XcbConnection::open());
    monitor.activate(0x400007, 123456);

    std::optional<xcb_client_message_event_t> received;
    ASSERT_TRUE(pendril::test::waitUntil([&] {
        while (xcb_generic_event_t* event = xcb_poll_for_event(manager->get())) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                received = *reinterpret_cast<const xcb_client_message_event_t*>(event);
            }
            std::free(event);
        }
        return received.has_value();
    }));
    EXPECT_EQ(received->type, manager->atom("_NET_ACTIVE_WINDOW"));
    EXPECT_EQ(received->window, 0x400007u);
    EXPECT_EQ(received->format, 32);
    // From an application, at the user's time, with no window of its own active.
    EXPECT_EQ(received->data.data32[0], 1u);
    EXPECT_EQ(received->data.data32[1], 123456u);
    EXPECT_EQ(received->data.data32[2], 0u);
}

TEST(X11ActivationMonitor, WithoutAnXServerItIsUnavailableAndWatchingDoesNothing)
{
    X11ActivationMonitor monitor(nullptr);
    EXPECT_FALSE(monitor.available());
    monitor.setWatching(true);
    monitor.setWatching(false);
}
