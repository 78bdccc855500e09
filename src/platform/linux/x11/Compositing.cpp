#include "platform/Compositing.h"

#include <QGuiApplication>

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace pendril {

namespace {

// An X11 compositing manager owns the selection "_NET_WM_CM_S<screen>" while it runs.
bool x11CompositingManagerRuns(xcb_connection_t* connection)
{
    const xcb_intern_atom_cookie_t atomCookie =
        xcb_intern_atom(connection, 1, sizeof("_NET_WM_CM_S0") - 1, "_NET_WM_CM_S0");
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, atomCookie, nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE) {
        return false;
    }
    const xcb_get_selection_owner_cookie_t ownerCookie =
        xcb_get_selection_owner(connection, atom->atom);
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, ownerCookie, nullptr), &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace

bool compositingManagerRuns()
{
    const auto* application = qGuiApp;
    if (application == nullptr) {
        return false;
    }
    const QString platform = QGuiApplication::platformName();
    // A Wayland compositor is the display server itself.
    if (platform.startsWith(QLatin1String("wayland"))) {
        return true;
    }
    if (platform == QLatin1String("xcb")) {
        const auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
        return x11 != nullptr && x11->connection() != nullptr &&
               x11CompositingManagerRuns(x11->connection());
    }
    // Offscreen and other platforms draw into images that are never composited.
    return false;
}

} // namespace pendril
