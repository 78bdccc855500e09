#include "platform/linux/x11/XcbConnection.h"
#include "shell/popover/PopoverPanel.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QWindow>

#include <cstring>
#include <xcb/xcb.h>

using namespace pendril;

namespace {

QList<XcbConnection::Atom> windowTypes(XcbConnection& x11, XcbConnection::Window window)
{
    QList<XcbConnection::Atom> atoms;
    const std::optional<QByteArray> bytes =
        x11.property(window, x11.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM);
    if (bytes) {
        for (qsizetype i = 0; i + 4 <= bytes->size(); i += 4) {
            XcbConnection::Atom atom = 0;
            std::memcpy(&atom, bytes->constData() + i, 4);
            atoms.append(atom);
        }
    }
    return atoms;
}

// Whether the window's WM_HINTS name a window group.
bool inWindowGroup(XcbConnection& x11, XcbConnection::Window window)
{
    const std::optional<QByteArray> hints =
        x11.property(window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS);
    quint32 flags = 0;
    if (hints && hints->size() >= 4) {
        std::memcpy(&flags, hints->constData(), 4);
    }
    constexpr quint32 windowGroupHint = 1U << 6;
    return (flags & windowGroupHint) != 0;
}

} // namespace

// Issue: the panel was a tool window, which Qt makes transient for its hidden leader window;
// GNOME's window manager logged "Invalid WM_TRANSIENT_FOR window" at every opening. In the
// application's window group, openbox kept the utility window over the main window, which could
// not come in front of it.
TEST(PopoverPanelOnX11, IsAUtilityWindowTransientForNoWindowAndOfNoGroupAtEveryOpening)
{
    const std::shared_ptr<XcbConnection> x11 = XcbConnection::open();
    ASSERT_TRUE(x11);
    PopoverPanel panel;
    panel.setContent(new QLabel(QStringLiteral("kept")));
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        panel.show();
        ASSERT_TRUE(test::waitUntil([&panel] {
            return panel.windowHandle() != nullptr && panel.windowHandle()->isExposed();
        }));
        const auto id = XcbConnection::Window(panel.winId());
        EXPECT_FALSE(x11->windowProperty(id, x11->atom("WM_TRANSIENT_FOR")));
        EXPECT_EQ(windowTypes(*x11, id).value(0), x11->atom("_NET_WM_WINDOW_TYPE_UTILITY"));
        EXPECT_FALSE(inWindowGroup(*x11, id));
        // A change of level sets the window's flags again: it stays a utility window.
        panel.setLevel(PanelLevel::normal);
        panel.setLevel(PanelLevel::floating);
        EXPECT_EQ(windowTypes(*x11, id).value(0), x11->atom("_NET_WM_WINDOW_TYPE_UTILITY"));
        EXPECT_FALSE(x11->windowProperty(id, x11->atom("WM_TRANSIENT_FOR")));
        EXPECT_FALSE(inWindowGroup(*x11, id));
        panel.hide();
        // Its native window is given back and made anew at the next opening.
        panel.releaseWindow();
        test::runEventLoop(20);
    }
}
