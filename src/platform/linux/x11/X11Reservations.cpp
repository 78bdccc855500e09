/*
 * Reads what the desktop keeps for its panels from EWMH properties on the toolkit's X connection.
 * read() takes the current desktop's _NET_WORKAREA rectangle and the per-monitor
 * _GTK_WORKAREAS_D<n> rectangles when that atom exists. It also takes the strut of every window
 * from candidates(), which bandsOf() turns into edge bands clipped to the root size. values()
 * fetches each property as 32-bit values and returns empty for a missing atom, a missing property,
 * or a wrong type or format, so absent data leaves fields empty.
 */
#include "X11Reservations.h"

#include <QGuiApplication>
#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace pendril::X11Reservations {

namespace {

using Band = DesktopReservations::Band;

// With onlyIfExists the server returns None for an atom no client has interned, rather than
// creating it; a failed request also gives None.
xcb_atom_t atom(xcb_connection_t* connection, const char* name, bool onlyIfExists = false)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, onlyIfExists ? 1 : 0,
                                              static_cast<uint16_t>(std::strlen(name)), name),
                              nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

// A property of 32-bit values of the given type, at most `limit` of them.
QList<quint32> values(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                      xcb_atom_t type, uint32_t limit)
{
    QList<quint32> list;
    if (property == XCB_ATOM_NONE) {
        return list;
    }
    // The length passed is in 32-bit units, so at most limit values come back and longer
    // properties are cut off.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, limit), nullptr);
    // A property of another type or element size is treated as absent.
    if (reply != nullptr && reply->format == 32 && reply->type == type) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        for (int i = 0; i < count; ++i) {
            list.append(data[i]);
        }
    }
    std::free(reply);
    return list;
}

std::optional<QRect> rectAt(const QList<quint32>& list, qsizetype index)
{
    // Rectangle index i is values 4i to 4i+3, read as x, y, width and height; a short list, or a
    // zero width or height, gives none.
    if (list.size() < index * 4 + 4) {
        return std::nullopt;
    }
    const QRect rect(int(list[index * 4]), int(list[index * 4 + 1]), int(list[index * 4 + 2]),
                     int(list[index * 4 + 3]));
    return rect.isValid() ? std::optional(rect) : std::nullopt;
}

// Where the panels are: the windows the window manager manages and the root's own children
// (some window managers list no dock windows).
QList<xcb_window_t> candidates(xcb_connection_t* connection, xcb_window_t root)
{
    QList<xcb_window_t> windows;
    for (const quint32 w :
         values(connection, root, atom(connection, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 4096)) {
        windows.append(w);
    }
    // Only viewable root children are added; client-list windows are taken as they are.
    if (xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr)) {
        const xcb_window_t* children = xcb_query_tree_children(tree);
        // At most 4096 children are examined.
        const int count = std::min(xcb_query_tree_children_length(tree), 4096);
        // A panel that is not on screen reserves nothing: all asked at once, then read.
        QList<xcb_get_window_attributes_cookie_t> cookies;
        // All attribute requests are sent before any reply is read, costing one round trip instead
        // of one per child.
        for (int i = 0; i < count; ++i) {
            cookies.append(xcb_get_window_attributes(connection, children[i]));
        }
        for (int i = 0; i < count; ++i) {
            xcb_get_window_attributes_reply_t* attributes =
                xcb_get_window_attributes_reply(connection, cookies[i], nullptr);
            if (attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
                windows.append(children[i]);
            }
            std::free(attributes);
        }
        std::free(tree);
    }
    // Duplicates are dropped while keeping first order, so a window that is both listed and a root
    // child yields its bands once.
    QList<xcb_window_t> unique;
    QSet<xcb_window_t> seen;
    for (const xcb_window_t w : windows) {
        if (!seen.contains(w)) {
            seen.insert(w);
            unique.append(w);
        }
    }
    return unique;
}

} // namespace

QList<Band> bandsOf(const QList<quint32>& strut, const QSize& root)
{
    // _NET_WM_STRUT holds 4 values (left, right, top and bottom widths); _NET_WM_STRUT_PARTIAL
    // adds a start/end pair for each edge in the same order, at indices 4 to 11.
    if (strut.size() != 4 && strut.size() != 12) {
        return {};
    }
    const bool partial = strut.size() == 12;
    const int width = root.width();
    const int height = root.height();
    // The start and end of a band along its edge, inclusive; the whole edge without them.
    const auto span = [&](int index, int whole) -> std::pair<int, int> {
        if (!partial) {
            return {0, whole - 1};
        }
        // The start is clamped to the edge length and the end to its last pixel; a start beyond
        // the end gives an invalid rectangle, which add skips.
        return {int(std::min<quint32>(strut[index], quint32(whole))),
                int(std::min<quint32>(strut[index + 1], quint32(whole - 1)))};
    };
    QList<Band> bands;
    const auto add = [&](Band::Edge edge, const QRect& rect) {
        if (rect.isValid() && !rect.isEmpty()) {
            bands.append({edge, rect});
        }
    };
    // Widths are clamped to the root size, so a strut larger than the screen covers at most all of
    // it. For example, on 1920×1080 a partial strut with top 32, top start 0 and top end 1919
    // gives the top band (0,0)-(1919,31).
    const int left = int(std::min<quint32>(strut[0], quint32(width)));
    const int right = int(std::min<quint32>(strut[1], quint32(width)));
    const int top = int(std::min<quint32>(strut[2], quint32(height)));
    const int bottom = int(std::min<quint32>(strut[3], quint32(height)));
    if (left > 0) {
        const auto [from, to] = span(4, height);
        add(Band::Edge::left, QRect(QPoint(0, from), QPoint(left - 1, to)));
    }
    if (right > 0) {
        const auto [from, to] = span(6, height);
        add(Band::Edge::right, QRect(QPoint(width - right, from), QPoint(width - 1, to)));
    }
    if (top > 0) {
        const auto [from, to] = span(8, width);
        add(Band::Edge::top, QRect(QPoint(from, 0), QPoint(to, top - 1)));
    }
    if (bottom > 0) {
        const auto [from, to] = span(10, width);
        add(Band::Edge::bottom, QRect(QPoint(from, height - bottom), QPoint(to, height - 1)));
    }
    return bands;
}

std::optional<DesktopReservations> read()
{
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return std::nullopt;
    }
    // Only the first screen of the setup is read.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen == nullptr) {
        return std::nullopt;
    }
    const xcb_window_t root = screen->root;
    const QSize rootSize(screen->width_in_pixels, screen->height_in_pixels);
    DesktopReservations reserved;
    const QList<quint32> current =
        values(connection, root, atom(connection, "_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL, 1);
    // Without _NET_CURRENT_DESKTOP the first desktop is assumed.
    const quint32 desktop = current.isEmpty() ? 0 : current.first();
    const QList<quint32> areas =
        values(connection, root, atom(connection, "_NET_WORKAREA"), XCB_ATOM_CARDINAL, 4 * 64);
    // Up to 64 desktops' work areas are fetched; a desktop number beyond that falls back to the
    // first rectangle.
    reserved.workArea = rectAt(areas, desktop < 64 ? qsizetype(desktop) : 0);
    const QByteArray perMonitor = "_GTK_WORKAREAS_D" + QByteArray::number(desktop);
    const QList<quint32> monitors =
        values(connection, root, atom(connection, perMonitor.constData(), true), XCB_ATOM_CARDINAL,
               4 * 64);
    for (qsizetype i = 0; i * 4 + 4 <= monitors.size(); ++i) {
        if (const std::optional<QRect> area = rectAt(monitors, i)) {
            reserved.monitorWorkAreas.append(*area);
        }
    }
    const xcb_atom_t partial = atom(connection, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t plain = atom(connection, "_NET_WM_STRUT");
    for (const xcb_window_t window : candidates(connection, root)) {
        QList<quint32> strut = values(connection, window, partial, XCB_ATOM_CARDINAL, 12);
        // A partial strut counts only with all 12 values; otherwise the plain 4-value strut is
        // tried, and a window with neither adds no bands.
        if (strut.size() != 12) {
            strut = values(connection, window, plain, XCB_ATOM_CARDINAL, 4);
        }
        reserved.bands.append(bandsOf(strut, rootSize));
    }
    return reserved;
}

} // namespace pendril::X11Reservations
