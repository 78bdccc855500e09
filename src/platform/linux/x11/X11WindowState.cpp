/*
 * Hints the window manager about the application's own windows by writing EWMH and ICCCM
 * properties over Qt's X connection, obtained through Qt's native interface. It also reads what
 * the window manager declares. Each public function first fetches that connection and returns
 * quietly (false or none) without it or for window 0. The helpers intern atoms and read 32-bit
 * property lists through blocking round trips. Each write is flushed at once rather than left in
 * the connection's buffer. Only frameExtents waits: it sends a request and polls the answer
 * property until a deadline.
 */
#include "X11WindowState.h"

#include <QGuiApplication>
#include <QList>
#include <QThread>
#include <QWindow>

#include <array>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace pendril::X11WindowState {

namespace {

// only_if_exists is 0, so the server creates an atom it lacks. A failed request gives
// XCB_ATOM_NONE, which callers check or pass on.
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
    // qGuiApp is null before a QGuiApplication exists, and the X11 native interface is null when
    // Qt runs on another platform, such as Wayland.
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

xcb_screen_t* firstScreen(xcb_connection_t* connection)
{
    // The first screen in the server's setup; its root window receives the window-manager requests
    // here.
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
}

// The atoms a property of 32-bit values holds, at most `limit` of them.
QList<xcb_atom_t> atomList(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                           uint32_t limit)
{
    QList<xcb_atom_t> atoms;
    // long_length counts 32-bit units, so `limit` is a count of atoms; a longer property comes
    // back holding only its first `limit` atoms.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, limit),
        nullptr);
    // A missing property, or one of any other type or format, leaves the list empty.
    if (reply != nullptr && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        // The value length is in bytes, four per atom for format 32.
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count; ++i) {
            atoms.append(values[i]);
        }
    }
    std::free(reply);
    return atoms;
}

std::optional<QMargins> readExtents(xcb_connection_t* connection, xcb_window_t window,
                                    xcb_atom_t property)
{
    std::optional<QMargins> extents;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    // Exactly four cardinals, in the order left, right, top, bottom.
    if (reply != nullptr && reply->format == 32 && reply->type == XCB_ATOM_CARDINAL &&
        xcb_get_property_value_length(reply) == 16) {
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // A frame is a few dozen pixels; anything else is not one.
        constexpr uint32_t most = 1000;
        // A single value over 1000 rejects the whole set.
        if (values[0] <= most && values[1] <= most && values[2] <= most && values[3] <= most) {
            // QMargins takes left, top, right, bottom. So values 4, 4, 30, 4 (left, right, top,
            // bottom) become left 4, top 30, right 4, bottom 4.
            extents = QMargins(int(values[0]), int(values[2]), int(values[1]), int(values[3]));
        }
    }
    std::free(reply);
    return extents;
}

} // namespace

bool onX11()
{
    // Before the QGuiApplication exists, this is also false.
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
    // Empty text deletes the property rather than writing a zero-length value.
    if (text.isEmpty()) {
        xcb_delete_property(connection, id, name);
    } else {
        // Format 8 makes the length a byte count; the type atom is interned from its name, such as
        // UTF8_STRING.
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
    // The write below replaces the whole property, so the existing states are read first; up to
    // 1024 of them are kept.
    QList<xcb_atom_t> atoms = atomList(connection, id, state, 1024);
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t wanted = atom(connection, name);
        // An atom the server could not intern is skipped, and one already present is not added
        // twice.
        if (wanted != XCB_ATOM_NONE && !atoms.contains(wanted)) {
            atoms.append(wanted);
        }
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(atoms.size()), atoms.constData());
    xcb_flush(connection);
}

void markAsUtility(QWindow* window, quintptr id)
{
    xcb_connection_t* connection = toolkitConnection();
    if (connection == nullptr || window == nullptr || id == 0) {
        return;
    }
    // Qt's own name for the type it writes whenever the window's flags change (its utility bit).
    constexpr int qtUtilityType = 0x000020;
    // Stored as a dynamic property of the QWindow, which Qt reads when it sets the window type
    // from the flags again.
    window->setProperty("_q_xcb_wm_window_type", qtUtilityType);
    const auto xid = static_cast<xcb_window_t>(id);
    const xcb_atom_t type = atom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t utility = atom(connection, "_NET_WM_WINDOW_TYPE_UTILITY");
    const xcb_atom_t normal = atom(connection, "_NET_WM_WINDOW_TYPE_NORMAL");
    // Utility goes first, as the type preferred. Other types already on the window follow it, but
    // normal is dropped, so [NORMAL, X] becomes [UTILITY, X].
    QList<xcb_atom_t> types{utility};
    for (const xcb_atom_t kept : atomList(connection, xid, type, 64)) {
        if (kept != utility && kept != normal) {
            types.append(kept);
        }
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xid, type, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(types.size()), types.constData());
    xcb_flush(connection);
}

void leaveWindowGroup(quintptr window)
{
    xcb_connection_t* connection = toolkitConnection();
    if (connection == nullptr || window == 0) {
        return;
    }
    // WM_HINTS: flags, input, initial state, icon pixmap, icon window, icon x, icon y, icon mask,
    // window group.
    constexpr uint32_t fields = 9;
    constexpr uint32_t windowGroupHint = 1U << 6;
    constexpr int groupField = 8;
    const auto id = static_cast<xcb_window_t>(window);
    // Nine words are asked for; hints of any other length are left alone.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, fields),
        nullptr);
    if (reply != nullptr && reply->format == 32 && reply->type == XCB_ATOM_WM_HINTS &&
        xcb_get_property_value_length(reply) == int(fields * 4)) {
        std::array<uint32_t, fields> hints{};
        std::memcpy(hints.data(), xcb_get_property_value(reply), sizeof hints);
        // Only a window that names a group is rewritten: the flag bit is cleared, the group field
        // zeroed, and the other hints written back unchanged.
        if ((hints[0] & windowGroupHint) != 0) {
            hints[0] &= ~windowGroupHint;
            hints[groupField] = 0;
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS,
                                XCB_ATOM_WM_HINTS, 32, fields, hints.data());
            xcb_flush(connection);
        }
    }
    std::free(reply);
}

void markAsDesktop(quintptr window)
{
    xcb_connection_t* connection = toolkitConnection();
    if (connection == nullptr || window == 0) {
        return;
    }
    const xcb_atom_t desktop = atom(connection, "_NET_WM_WINDOW_TYPE_DESKTOP");
    // Replaces every type the window had with the desktop type alone.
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
    // The first screen's root, where the window manager lists what it supports.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Up to 4096 supported atoms are read; an atom beyond them reads as unsupported.
    return atomList(connection, root, atom(connection, "_NET_SUPPORTED"), 4096)
        .contains(atom(connection, "_NET_WM_WINDOW_TYPE_DESKTOP"));
}

std::optional<QMargins> frameExtents(quintptr window, std::chrono::milliseconds wait)
{
    xcb_connection_t* connection = toolkitConnection();
    xcb_screen_t* screen = connection != nullptr ? firstScreen(connection) : nullptr;
    if (screen == nullptr || window == 0) {
        return std::nullopt;
    }
    const auto id = static_cast<xcb_window_t>(window);
    const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");
    // A frame already declared needs no request and no wait.
    if (const std::optional<QMargins> known = readExtents(connection, id, extents)) {
        return known;
    }
    // Interning can fail and give XCB_ATOM_NONE, which counts as no support.
    const xcb_atom_t request = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    // A window manager that does not offer the request would leave the wait to run out.
    if (request == XCB_ATOM_NONE ||
        !atomList(connection, screen->root, atom(connection, "_NET_SUPPORTED"), 4096)
             .contains(request)) {
        return std::nullopt;
    }
    // The message carries no data. Its window field names the window asked about, and sending it
    // to the root with the substructure masks reaches the window manager.
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    // The answer is a property the window manager sets; Qt reads this connection's events, so
    // the property is read until it is there.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // The do-while reads at least once after the request, even when `wait` is zero. Each miss
    // sleeps 2 ms, so a 100 ms wait makes at most about 50 reads, blocking the calling thread
    // throughout.
    do {
        if (const std::optional<QMargins> answered = readExtents(connection, id, extents)) {
            return answered;
        }
        QThread::msleep(2);
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

std::optional<QMargins> declaredFrame(quintptr window)
{
    xcb_connection_t* connection = toolkitConnection();
    if (connection == nullptr || window == 0) {
        return std::nullopt;
    }
    // Reads without asking, so a window the window manager has not framed gives none.
    return readExtents(connection, static_cast<xcb_window_t>(window),
                       atom(connection, "_NET_FRAME_EXTENTS"));
}

bool declaresFrames()
{
    xcb_connection_t* connection = toolkitConnection();
    if (connection == nullptr) {
        return false;
    }
    // The first screen's root holds _NET_SUPPORTED.
    const xcb_window_t root = firstScreen(connection)->root;
    return atomList(connection, root, atom(connection, "_NET_SUPPORTED"), 4096)
        .contains(atom(connection, "_NET_FRAME_EXTENTS"));
}

} // namespace pendril::X11WindowState
