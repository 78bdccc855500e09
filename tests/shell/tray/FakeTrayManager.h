#pragma once

// An XEmbed tray manager as a tray test meets it, on a virtual X server (xvfb-run).

#include "platform/linux/x11/XcbConnection.h"

#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <xcb/xcb.h>

namespace pendril::test {

// A tray manager on a connection of its own: owns the tray selection with a window that carries
// _NET_SYSTEM_TRAY_COLORS, and says so to the root window's listeners as the protocol asks.
class FakeTrayManager {
public:
    FakeTrayManager()
    {
        m_window = xcb_generate_id(m_x->get());
        xcb_create_window(m_x->get(), XCB_COPY_FROM_PARENT, m_window, m_x->root(), 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    }
    ~FakeTrayManager() { release(); }
    FakeTrayManager(const FakeTrayManager&) = delete;
    FakeTrayManager& operator=(const FakeTrayManager&) = delete;

    void setForeground(quint16 red, quint16 green, quint16 blue)
    {
        // Foreground, error, warning and success, each red, green and blue.
        std::uint32_t colors[12] = {red,    green,  blue, 0xffff, 0,      0,
                                    0xffff, 0xffff, 0,    0,      0xffff, 0};
        xcb_change_property(m_x->get(), XCB_PROP_MODE_REPLACE, m_window,
                            m_x->atom("_NET_SYSTEM_TRAY_COLORS"), XCB_ATOM_CARDINAL, 32, 12,
                            colors);
        xcb_flush(m_x->get());
    }

    void take()
    {
        const XcbConnection::Atom selection = m_x->atom(m_x->traySelectionName().constData());
        xcb_set_selection_owner(m_x->get(), m_window, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t manager{};
        manager.response_type = XCB_CLIENT_MESSAGE;
        manager.format = 32;
        manager.window = m_x->root();
        manager.type = m_x->atom("MANAGER");
        manager.data.data32[0] = XCB_CURRENT_TIME;
        manager.data.data32[1] = selection;
        manager.data.data32[2] = m_window;
        xcb_send_event(m_x->get(), 0, m_x->root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&manager));
        xcb_flush(m_x->get());
    }

    void release()
    {
        if (m_window != 0) {
            xcb_destroy_window(m_x->get(), m_window);
            xcb_flush(m_x->get());
            m_window = 0;
        }
    }

private:
    std::shared_ptr<XcbConnection> m_x = XcbConnection::open();
    XcbConnection::Window m_window = 0;
};

} // namespace pendril::test
