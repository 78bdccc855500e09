// Runs on a virtual X server of its own (support/run-on-x-server), which the test dresses with
// panels: windows of the dock type with a plain background.

#include "platform/linux/x11/X11PanelColor.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

using namespace pendril;

namespace {

// A window the test puts on the screen, mapped, in one colour.
class Plain {
public:
    Plain(XcbConnection& x, const QRect& rect, QRgb color, bool dock)
        : m_x(x)
        , m_window(xcb_generate_id(x.get()))
    {
        const std::uint32_t values[] = {color & 0xffffff, 1};
        xcb_create_window(x.get(), XCB_COPY_FROM_PARENT, m_window, x.root(), std::int16_t(rect.x()),
                          std::int16_t(rect.y()), std::uint16_t(rect.width()),
                          std::uint16_t(rect.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                          values);
        if (dock) {
            const XcbConnection::Atom type = x.atom("_NET_WM_WINDOW_TYPE_DOCK");
            xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, m_window,
                                x.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &type);
        }
        xcb_map_window(x.get(), m_window);
        // The server paints the background when the window maps: a round trip makes sure.
        std::free(xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));
    }
    ~Plain()
    {
        xcb_destroy_window(m_x.get(), m_window);
        std::free(xcb_get_input_focus_reply(m_x.get(), xcb_get_input_focus(m_x.get()), nullptr));
    }
    Plain(const Plain&) = delete;
    Plain& operator=(const Plain&) = delete;

private:
    XcbConnection& m_x;
    xcb_window_t m_window;
};

} // namespace

TEST(X11PanelColor, TheColourMostPixelsShareStandsForThePanel)
{
    const QRgb dark = qRgb(0x30, 0x30, 0x30);
    const auto many = [](QRgb color, int count) { return QList<QRgb>(count, color); };
    const struct {
        const char* what;
        QList<QRgb> pixels;
        std::optional<QColor> color;
    } cases[] = {
        {"one colour", many(dark, 50), QColor(dark)},
        {"with text and an icon on it", many(dark, 40) + many(qRgb(250, 250, 250), 8) +
                                            many(qRgb(0x80, 0x20, 0x20), 6),
         QColor(dark)},
        {"a shade or two apart counts as one colour",
         many(qRgb(0x30, 0x30, 0x30), 20) + many(qRgb(0x32, 0x31, 0x33), 20) +
             many(qRgb(250, 250, 250), 15),
         QColor(0x31, 0x30, 0x31)},
        {"a picture: no colour stands out",
         [] {
             QList<QRgb> noise;
             for (int i = 0; i < 64; ++i) {
                 noise.append(qRgb(i * 4, 255 - i * 4, (i * 37) % 256));
             }
             return noise;
         }(),
         std::nullopt},
        {"nothing read", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(X11PanelColor::dominant(c.pixels), c.color) << c.what;
    }
}

TEST(X11PanelColor, ReadsThePanelsOnTheScreenOrTheCornersOfTheIcon)
{
    const std::shared_ptr<XcbConnection> x = XcbConnection::open();
    ASSERT_TRUE(x) << "run on an X server";
    X11PanelColor panel(XcbConnection::open());
    // No panel on the screen: nothing to say.
    EXPECT_EQ(panel.read(), std::nullopt);
    {
        // A window that is not a panel does not count.
        const Plain window(*x, {100, 300, 400, 300}, qRgb(0xff, 0, 0), false);
        EXPECT_EQ(panel.read(), std::nullopt);
        // A dark panel along the top, with a light icon on it.
        const Plain top(*x, {0, 0, 1280, 28}, qRgb(0x20, 0x20, 0x20), true);
        const Plain icon(*x, {1250, 3, 22, 22}, qRgb(0xf0, 0xf0, 0xf0), false);
        EXPECT_EQ(panel.read(), QColor(0x20, 0x20, 0x20));
        // Where the program's own icon is known, the pixels around its dial decide.
        EXPECT_EQ(panel.read(QRect(1250, 3, 22, 22)), QColor(0xf0, 0xf0, 0xf0));
    }
    EXPECT_EQ(panel.read(), std::nullopt);
}
