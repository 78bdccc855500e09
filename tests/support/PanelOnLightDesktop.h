#pragma once

// A desktop panel painted in one colour under a desktop whose settings say light, for tests on a
// virtual X server and a private session bus (xvfb-run, dbus-run-session): what the panel shows
// and what the scheme says can then differ, as a dark panel under a light theme does.

#include "platform/linux/DesktopSystemServices.h"
#include "platform/linux/x11/XcbConnection.h"
#include "support/FakeSettingsPortal.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace pendril::test {

class PanelOnLightDesktop {
public:
    // The portal's colour-scheme values.
    static constexpr quint32 dark = 1;
    static constexpr quint32 light = 2;

    // Whether the panel is up from the start, or comes later (show()).
    enum class Panel { shown, later };

    // A dock window of the colour (0xRRGGBB) along the top of the screen, mapped when there is an
    // X server; the portal publishes the light scheme when there is a bus.
    explicit PanelOnLightDesktop(std::uint32_t rgb, Panel panel = Panel::shown)
    {
        portal.values[{DesktopSystemServices::appearanceNamespace,
                       DesktopSystemServices::colorSchemeKey}] = QVariant::fromValue(light);
        portalPublished = portal.publish();
        if (!x) {
            return;
        }
        m_panel = xcb_generate_id(x->get());
        const std::uint32_t values[] = {rgb, 1};
        xcb_create_window(x->get(), XCB_COPY_FROM_PARENT, m_panel, x->root(), 0, 0, 640, 28, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        const XcbConnection::Atom dock = x->atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(x->get(), XCB_PROP_MODE_REPLACE, m_panel,
                            x->atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
        if (panel == Panel::shown) {
            xcb_map_window(x->get(), m_panel);
        }
        sync();
    }

    ~PanelOnLightDesktop()
    {
        if (x) {
            xcb_delete_property(x->get(), x->root(), x->atom("_NET_CLIENT_LIST"));
            xcb_destroy_window(x->get(), m_panel);
            xcb_flush(x->get());
        }
    }

    PanelOnLightDesktop(const PanelOnLightDesktop&) = delete;
    PanelOnLightDesktop& operator=(const PanelOnLightDesktop&) = delete;

    // Maps a panel made to come later, and lists it on the root window as a window manager does
    // as it takes a window on.
    void show()
    {
        xcb_map_window(x->get(), m_panel);
        xcb_change_property(x->get(), XCB_PROP_MODE_REPLACE, x->root(), x->atom("_NET_CLIENT_LIST"),
                            XCB_ATOM_WINDOW, 32, 1, &m_panel);
        sync();
    }

    // Paints the panel anew, done on the server when this returns.
    void paint(std::uint32_t rgb)
    {
        xcb_change_window_attributes(x->get(), m_panel, XCB_CW_BACK_PIXEL, &rgb);
        xcb_clear_area(x->get(), 0, m_panel, 0, 0, 0, 0);
        sync();
    }

    // Tells the scheme as the portal tells a desktop's switch (the table is left as it is).
    bool announceScheme(quint32 scheme)
    {
        return portal.announce(DesktopSystemServices::appearanceNamespace,
                               DesktopSystemServices::colorSchemeKey, QVariant::fromValue(scheme));
    }

    // The test's own connection; none without an X server.
    const std::shared_ptr<XcbConnection> x = XcbConnection::open();
    FakeSettingsPortal portal{QStringLiteral("settings-portal")};
    // False without a session bus.
    bool portalPublished = false;

private:
    // A round trip: the server has done every request sent before it.
    void sync() const
    {
        std::free(xcb_get_input_focus_reply(x->get(), xcb_get_input_focus(x->get()), nullptr));
    }

    XcbConnection::Window m_panel = 0;
};

} // namespace pendril::test
