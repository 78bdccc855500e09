// Runs on a virtual X server of its own (support/run-on-x-server); the test plays the window
// manager, writing the list of the windows it manages on the root window.

#include "platform/linux/x11/X11DockWindows.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <xcb/xcb.h>

using namespace pendril;
using pendril::test::waitUntil;

TEST(X11DockWindows, TellsWhenADockIsListedOrGoesAndNotForOtherWindows)
{
    const std::shared_ptr<XcbConnection> x = XcbConnection::open();
    ASSERT_TRUE(x) << "run under an X server";
    const auto window = [&x](bool dock) {
        const XcbConnection::Window made = xcb_generate_id(x->get());
        xcb_create_window(x->get(), XCB_COPY_FROM_PARENT, made, x->root(), 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        const XcbConnection::Atom type =
            x->atom(dock ? "_NET_WM_WINDOW_TYPE_DOCK" : "_NET_WM_WINDOW_TYPE_NORMAL");
        xcb_change_property(x->get(), XCB_PROP_MODE_REPLACE, made, x->atom("_NET_WM_WINDOW_TYPE"),
                            XCB_ATOM_ATOM, 32, 1, &type);
        return made;
    };
    const XcbConnection::Window plain = window(false);
    const XcbConnection::Window dock = window(true);
    const XcbConnection::Window other = window(false);
    xcb_flush(x->get());

    X11DockWindows docks(XcbConnection::open());
    int told = 0;
    QObject::connect(&docks, &X11DockWindows::changed, [&told] { ++told; });

    // Told so far, after each list: a list that tells of no dock must not tell, which the next
    // step that does tell shows in the count.
    struct Step {
        QList<XcbConnection::Window> listed;
        QList<XcbConnection::Window> docks;
        int told;
    };
    const Step steps[] = {
        {{plain}, {}, 0},
        {{plain, dock}, {dock}, 1},
        {{dock, plain, other}, {dock}, 1},
        {{other}, {}, 2},
        {{other, dock}, {dock}, 3},
    };
    for (const Step& step : steps) {
        xcb_change_property(x->get(), XCB_PROP_MODE_REPLACE, x->root(),
                            x->atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 32,
                            std::uint32_t(step.listed.size()), step.listed.constData());
        xcb_flush(x->get());
        ASSERT_TRUE(waitUntil([&] { return told >= step.told && docks.docks() == step.docks; }))
            << "after listing " << step.listed.size() << " windows";
        EXPECT_EQ(told, step.told);
    }
    xcb_delete_property(x->get(), x->root(), x->atom("_NET_CLIENT_LIST"));
    for (const XcbConnection::Window each : {plain, dock, other}) {
        xcb_destroy_window(x->get(), each);
    }
    xcb_flush(x->get());
}
