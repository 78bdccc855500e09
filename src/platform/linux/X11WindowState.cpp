#include "X11WindowState.h"

#include <QGuiApplication>
#include <QList>

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace pendril::X11WindowState {

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

// The toolkit's own connection, where windows are made; null off X11.
xcb_connection_t* toolkitConnection()
{
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

QList<xcb_atom_t> atomList(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    QList<xcb_atom_t> atoms;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 4096),
        nullptr);
    if (reply != nullptr && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count; ++i) {
            atoms.append(values[i]);
        }
    }
    std::free(reply);
    return atoms;
}

} // namespace

bool onX11()
{
    return toolkitConnection() != nullptr;
}

void setText(quintptr window, const char* property, const char* type, const QByteArray& text)
{
    xcb_connection_t* connection = toolkitConnection();
    if (connection == nullptr || window == 0) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window);
    const xcb_atom_t name = atom(connection, property);
    if (text.isEmpty()) {
        xcb_delete_property(connection, id, name);
    } else {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, name, atom(connection, type), 8,
                            static_cast<uint32_t>(text.size()), text.constData());
    }
    xcb_flush(connection);
}

void skipTaskbarAndPager(quintptr window)
{
    xcb_connection_t* connection = toolkitConnection();
    if (connection == nullptr || window == 0) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window);
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    QList<xcb_atom_t> atoms = atomList(connection, id, state);
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t wanted = atom(connection, name);
        if (wanted != XCB_ATOM_NONE && !atoms.contains(wanted)) {
            atoms.append(wanted);
        }
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(atoms.size()), atoms.constData());
    xcb_flush(connection);
}

void markAsDesktop(quintptr window)
{
    xcb_connection_t* connection = toolkitConnection();
    if (connection == nullptr || window == 0) {
        return;
    }
    const xcb_atom_t desktop = atom(connection, "_NET_WM_WINDOW_TYPE_DESKTOP");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window),
                        atom(connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &desktop);
    xcb_flush(connection);
}

bool knowsDesktopWindows()
{
    xcb_connection_t* connection = toolkitConnection();
    if (connection == nullptr) {
        return false;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    return atomList(connection, root, atom(connection, "_NET_SUPPORTED"))
        .contains(atom(connection, "_NET_WM_WINDOW_TYPE_DESKTOP"));
}

} // namespace pendril::X11WindowState
