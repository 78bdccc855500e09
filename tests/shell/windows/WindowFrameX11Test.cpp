// The frame of one of the program's windows as an X window manager frames it. The test plays the
// window manager, on a connection of its own.

#include "platform/linux/x11/XcbConnection.h"
#include "shell/windows/WindowFrame.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <QWindow>

#include <array>
#include <xcb/xcb.h>

using namespace pendril;

namespace {

void setCardinals(XcbConnection& x11, XcbConnection::Window window, const char* property,
                  const std::array<quint32, 4>& values)
{
    xcb_change_property(x11.get(), XCB_PROP_MODE_REPLACE, window, x11.atom(property),
                        XCB_ATOM_CARDINAL, 32, 4, values.data());
    xcb_flush(x11.get());
}

} // namespace

// Framing a window again (at each showing), a window manager first takes it into a frame window
// it has made but not sized: measured from the window tree, that frame is narrower than the
// window. Where the window manager says what frame it draws, its word is the frame.
TEST(WindowFrameOnX11, IsTheFrameTheWindowManagerDeclaresNotAFrameHalfBuilt)
{
    const std::shared_ptr<XcbConnection> x11 = XcbConnection::open();
    ASSERT_TRUE(x11);
    const XcbConnection::Atom supported = x11->atom("_NET_FRAME_EXTENTS");
    xcb_change_property(x11->get(), XCB_PROP_MODE_REPLACE, x11->root(), x11->atom("_NET_SUPPORTED"),
                        XCB_ATOM_ATOM, 32, 1, &supported);

    QWidget window;
    window.setGeometry(50, 60, 400, 300);
    window.show();
    ASSERT_TRUE(test::waitUntil([&window] {
        return window.windowHandle() != nullptr && window.windowHandle()->isExposed();
    }));
    const auto id = XcbConnection::Window(window.winId());
    ASSERT_TRUE(
        test::waitUntil([&window] { return window.geometry().topLeft() == QPoint(50, 60); }));

    // The new frame: a 1 x 1 window at the corner, the program's window taken into it and moved.
    const XcbConnection::Window parent = xcb_generate_id(x11->get());
    xcb_create_window(x11->get(), XCB_COPY_FROM_PARENT, parent, x11->root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(x11->get(), parent);
    xcb_reparent_window(x11->get(), id, parent, 5, 5);
    const std::array<quint32, 2> corner{0, 0};
    xcb_configure_window(x11->get(), id, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, corner.data());
    xcb_flush(x11->get());
    ASSERT_TRUE(test::waitUntil([&window] { return window.geometry().topLeft() == QPoint(); }));

    EXPECT_EQ(WindowFrame::nativeFrame(window), QMargins());

    // Sized and declared: left, right, top, bottom.
    setCardinals(*x11, id, "_NET_FRAME_EXTENTS", {4, 4, 22, 4});
    EXPECT_EQ(WindowFrame::nativeFrame(window), QMargins(4, 22, 4, 4));

    xcb_destroy_window(x11->get(), parent);
    xcb_delete_property(x11->get(), x11->root(), x11->atom("_NET_SUPPORTED"));
    xcb_flush(x11->get());
}
