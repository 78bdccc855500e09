/*
 * Wraps one xcb connection. open connects to a display and hands out a shared XcbConnection, which
 * disconnects when the last owner lets go. Every request is a blocking round trip. Atom interning
 * is cached per connection, and raw property reads feed typed readers for windows and cardinals.
 * windowPid combines the X-Resource extension, probed once and remembered, with _NET_WM_PID on the
 * window and on its client leader. The screen number from the display name selects the root window
 * and the tray selection name.
 */
#include "XcbConnection.h"

#include <QList>

#include <cstdlib>
#include <cstring>
#include <xcb/res.h>
#include <xcb/xcb.h>

namespace pendril {
namespace {

// No property the desktop sources read is anywhere near this long.
constexpr std::uint32_t maxPropertyWords = 64 * 1024;

// xcb replies are malloc'd; this owner frees them with free on every return path.
template <typename Reply> using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply> ReplyPointer<Reply> owned(Reply* reply)
{
    return ReplyPointer<Reply>(reply, &std::free);
}

} // namespace

std::shared_ptr<XcbConnection> XcbConnection::open(const QByteArray& display)
{
    int screen = 0;
    // An empty name passes null, so xcb uses the DISPLAY environment variable. `screen` receives
    // the screen number from the name, such as 1 for ":0.1".
    xcb_connection_t* connection =
        xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screen);
    // xcb_connect returns a connection object even when it fails, and that object still has to be
    // disconnected.
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::shared_ptr<XcbConnection>(new XcbConnection(connection, screen));
}

XcbConnection::XcbConnection(xcb_connection_t* connection, int screen)
    : m_connection(connection)
    , m_screen(screen)
{
}

XcbConnection::~XcbConnection()
{
    xcb_disconnect(m_connection);
}

XcbConnection::Window XcbConnection::root() const
{
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // Steps to the m_screen-th root; a screen number past the list gives 0, which X11TrayManager
    // treats as no X server.
    for (int i = 0; i < m_screen && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    return screens.rem > 0 ? screens.data->root : 0;
}

int XcbConnection::fileDescriptor() const
{
    return xcb_get_file_descriptor(m_connection);
}

bool XcbConnection::hasError() const
{
    return xcb_connection_has_error(m_connection) != 0;
}

XcbConnection::Atom XcbConnection::atom(const char* name)
{
    // Keyed by name. Only atoms the server returned are cached, so a failed lookup is asked again
    // on the next call.
    const QByteArray key(name);
    const auto known = m_atoms.constFind(key);
    if (known != m_atoms.constEnd()) {
        return *known;
    }
    const auto reply = owned(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(key.size()), name),
        nullptr));
    const Atom value = reply ? reply->atom : Atom{XCB_ATOM_NONE};
    if (value != XCB_ATOM_NONE) {
        m_atoms.insert(key, value);
    }
    return value;
}

std::optional<QByteArray> XcbConnection::property(Window window, Atom property, Atom type)
{
    const auto reply = owned(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, window, property, type, 0, maxPropertyWords), nullptr));
    // X reports a missing property with type NONE, and a property of another type with its actual
    // type and no data; both give none. XCB_ATOM_ANY accepts every type.
    if (!reply || reply->type == XCB_ATOM_NONE || (type != XCB_ATOM_ANY && reply->type != type)) {
        return std::nullopt;
    }
    const int length = xcb_get_property_value_length(reply.get());
    // The length is in bytes; a property longer than maxPropertyWords words comes back holding
    // only that many.
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
}

QList<XcbConnection::Window> XcbConnection::windowListProperty(Window window, Atom property)
{
    QList<Window> windows;
    const std::optional<QByteArray> bytes = this->property(window, property, XCB_ATOM_WINDOW);
    if (!bytes) {
        return windows;
    }
    // Four bytes per window, with any trailing partial group ignored, so 10 bytes give two
    // windows.
    for (qsizetype i = 0; i + 4 <= bytes->size(); i += 4) {
        Window each = 0;
        std::memcpy(&each, bytes->constData() + i, 4);
        windows << each;
    }
    return windows;
}

std::optional<XcbConnection::Window> XcbConnection::windowProperty(Window window, Atom property)
{
    const QList<Window> windows = windowListProperty(window, property);
    if (windows.isEmpty()) {
        return std::nullopt;
    }
    return windows.first();
}

std::optional<std::uint32_t> XcbConnection::cardinalProperty(Window window, Atom property)
{
    const std::optional<QByteArray> bytes = this->property(window, property, XCB_ATOM_CARDINAL);
    // Only the first cardinal counts; fewer than four bytes gives none.
    if (!bytes || bytes->size() < 4) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    std::memcpy(&value, bytes->constData(), 4);
    return value;
}

std::optional<qint64> XcbConnection::windowPid(Window window)
{
    // The server's record of the client's process comes first; _NET_WM_PID is only what the client
    // set.
    if (const std::optional<qint64> pid = clientPid(window)) {
        return pid;
    }
    if (const std::optional<std::uint32_t> claimed =
            cardinalProperty(window, atom("_NET_WM_PID"))) {
        return static_cast<qint64>(*claimed);
    }
    // The same two lookups are tried on the WM_CLIENT_LEADER window. They are skipped when that is
    // 0 or the window itself, which was just asked.
    const std::optional<Window> leader = windowProperty(window, atom("WM_CLIENT_LEADER"));
    if (leader && *leader != window && *leader != 0) {
        if (const std::optional<qint64> pid = clientPid(*leader)) {
            return pid;
        }
        if (const std::optional<std::uint32_t> claimed =
                cardinalProperty(*leader, atom("_NET_WM_PID"))) {
            return static_cast<qint64>(*claimed);
        }
    }
    return std::nullopt;
}

bool XcbConnection::hasExtension(const char* name)
{
    const auto reply = owned(xcb_query_extension_reply(
        m_connection, xcb_query_extension(m_connection, static_cast<uint16_t>(qstrlen(name)), name),
        nullptr));
    // A failed query counts as absent.
    return reply && reply->present != 0;
}

std::optional<qint64> XcbConnection::clientPid(Window window)
{
    // Probed once per connection: the optional is empty until the first call, then holds whether
    // the extension exists at version 1.2 or later.
    if (!m_resourceExtension) {
        m_resourceExtension = hasExtension("X-Resource");
        if (*m_resourceExtension) {
            // Client ids need version 1.2 to be asked for.
            const auto version = owned(xcb_res_query_version_reply(
                m_connection, xcb_res_query_version(m_connection, 1, 2), nullptr));
            m_resourceExtension =
                version && (version->server_major > 1 ||
                            (version->server_major == 1 && version->server_minor >= 2));
        }
    }
    if (!*m_resourceExtension) {
        return std::nullopt;
    }
    // Asks for the local process id of the client that created the window.
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    const auto reply = owned(xcb_res_query_client_ids_reply(
        m_connection, xcb_res_query_client_ids(m_connection, 1, &spec), nullptr));
    if (!reply) {
        return std::nullopt;
    }
    for (xcb_res_client_id_value_iterator_t ids =
             xcb_res_query_client_ids_ids_iterator(reply.get());
         ids.rem > 0; xcb_res_client_id_value_next(&ids)) {
        // The first id carrying the pid mask and at least one value wins.
        if ((ids.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
            xcb_res_client_id_value_value_length(ids.data) >= 1) {
            return static_cast<qint64>(*xcb_res_client_id_value_value(ids.data));
        }
    }
    return std::nullopt;
}

std::optional<XcbConnection::Window> XcbConnection::selectionOwner(Atom selection)
{
    const auto reply = owned(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, selection), nullptr));
    // No owner, or a failed request, gives none.
    if (!reply || reply->owner == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    return reply->owner;
}

QByteArray XcbConnection::traySelectionName() const
{
    // For screen 0 this is "_NET_SYSTEM_TRAY_S0".
    return "_NET_SYSTEM_TRAY_S" + QByteArray::number(m_screen);
}

} // namespace pendril
