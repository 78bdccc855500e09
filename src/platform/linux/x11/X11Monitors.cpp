/*
 * Lists the monitor rectangles of Xinerama on the toolkit's own X connection. It checks that the
 * server knows the extension and that it is active, then asks for its screens and keeps those with
 * a valid size, in the server's order. Any failed step gives an empty list, never a partial one.
 */
#include "X11Monitors.h"

#include <QGuiApplication>

#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xinerama.h>

namespace pendril::X11Monitors {

QList<QRect> read()
{
    QList<QRect> monitors;
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    // Off X11, with no application or no X11 native interface, there is no connection to ask.
    if (connection == nullptr) {
        return monitors;
    }
    const xcb_query_extension_reply_t* extension =
        xcb_get_extension_data(connection, &xcb_xinerama_id);
    if (extension == nullptr || extension->present == 0) {
        return monitors;
    }
    xcb_xinerama_is_active_reply_t* active =
        xcb_xinerama_is_active_reply(connection, xcb_xinerama_is_active(connection), nullptr);
    // A missing reply counts as inactive; the reply is freed either way.
    const bool isActive = active != nullptr && active->state != 0;
    std::free(active);
    if (!isActive) {
        return monitors;
    }
    xcb_xinerama_query_screens_reply_t* reply = xcb_xinerama_query_screens_reply(
        connection, xcb_xinerama_query_screens(connection), nullptr);
    if (reply == nullptr) {
        return monitors;
    }
    const xcb_xinerama_screen_info_t* info = xcb_xinerama_query_screens_screen_info(reply);
    const int count = xcb_xinerama_query_screens_screen_info_length(reply);
    for (int i = 0; i < count; ++i) {
        const QRect rect(info[i].x_org, info[i].y_org, info[i].width, info[i].height);
        // A monitor of zero width or height gives an invalid rectangle and is left out.
        if (rect.isValid()) {
            monitors.append(rect);
        }
    }
    std::free(reply);
    return monitors;
}

} // namespace pendril::X11Monitors
