/*
 * Finds the colour behind the tray by reading screen pixels over a shared XCB connection. read()
 * first samples four small corner squares of the icon's rectangle. When those have no dominant
 * colour, it samples three rows across every viewable dock window that panels() finds. pixels()
 * fetches each area with GetImage and turns it into RGB values, and dominant() bins them and
 * averages the largest bin. Only a 24-bit-depth screen with 32-bit pixels and plain red, green,
 * blue masks is read; anything else gives no pixels and so no colour.
 */
#include "X11PanelColor.h"

#include <QHash>

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace pendril {

namespace {

// XCB replies are allocated by the library and freed with free; this ties a reply to a unique_ptr
// that does so, and it stays null when the request failed.
template <typename Reply>
std::unique_ptr<Reply, decltype(&std::free)> owned(Reply* reply)
{
    return {reply, &std::free};
}

// The screen whose root window is the connection's root; null when no listed screen has it.
xcb_screen_t* screenOf(xcb_connection_t* connection, XcbConnection::Window root)
{
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem > 0;
         xcb_screen_next(&it)) {
        if (it.data->root == root) {
            return it.data;
        }
    }
    return nullptr;
}

// Whether the screen's pixels hold red, green and blue a byte each, in that order from the top.
bool rgbBytes(const xcb_screen_t& screen)
{
    // Only the root visual's masks matter, since GetImage on the root returns pixels in that
    // visual; with no matching visual the format is not read.
    for (xcb_depth_iterator_t depth = xcb_screen_allowed_depths_iterator(&screen); depth.rem > 0;
         xcb_depth_next(&depth)) {
        for (xcb_visualtype_iterator_t visual = xcb_depth_visuals_iterator(depth.data);
             visual.rem > 0; xcb_visualtype_next(&visual)) {
            if (visual.data->visual_id == screen.root_visual) {
                return visual.data->red_mask == 0xff0000 && visual.data->green_mask == 0xff00 &&
                       visual.data->blue_mask == 0xff;
            }
        }
    }
    return false;
}

// Bits a pixel takes in an image of the screen's depth.
int bitsPerPixel(xcb_connection_t* connection, std::uint8_t depth)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    for (xcb_format_iterator_t it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0;
         xcb_format_next(&it)) {
        if (it.data->depth == depth) {
            return it.data->bits_per_pixel;
        }
    }
    // No pixmap format for the depth gives 0, which pixels() rejects as not 32.
    return 0;
}

} // namespace

X11PanelColor::X11PanelColor(std::shared_ptr<XcbConnection> connection)
    : m_connection(std::move(connection))
{
}

std::optional<QColor> X11PanelColor::dominant(const QList<QRgb>& pixels)
{
    if (pixels.isEmpty()) {
        return std::nullopt;
    }
    // Sixteen steps a channel: anti-aliased text and a gradient's neighbouring shades fall in
    // with the colour they are near.
    const auto bin = [](QRgb pixel) {
        // A 12-bit key, four bits per channel. For example, (0x35, 0x80, 0xff) falls in bin 0x38f,
        // together with every colour from (0x30, 0x80, 0xf0) to (0x3f, 0x8f, 0xff).
        return (qRed(pixel) >> 4) << 8 | (qGreen(pixel) >> 4) << 4 | (qBlue(pixel) >> 4);
    };
    QHash<int, int> counts;
    for (const QRgb pixel : pixels) {
        ++counts[bin(pixel)];
    }
    int best = -1;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    // The winner must hold at least a third. Of 100 pixels, 33 in one bin gives 99 < 100 and no
    // colour, while 34 gives 102 and a colour.
    if (3 * most < pixels.size()) {
        return std::nullopt;
    }
    qint64 red = 0;
    qint64 green = 0;
    qint64 blue = 0;
    for (const QRgb pixel : pixels) {
        if (bin(pixel) == best) {
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
        }
    }
    // The mean of the actual pixels in the winning bin, not the bin's corner, so the colour keeps
    // full precision; most is at least 1 here because pixels is not empty.
    return QColor(int(red / most), int(green / most), int(blue / most));
}

std::optional<QColor> X11PanelColor::read(const std::optional<QRect>& icon)
{
    // Without a usable connection and root there is nothing to read; panels() and pixels() rely on
    // this check.
    if (!m_connection || m_connection->hasError() || m_connection->root() == 0) {
        return std::nullopt;
    }
    QList<QRgb> seen;
    if (icon && icon->width() >= 8 && icon->height() >= 8) {
        // The dial is a ring inside the square: its corners are what lies behind it.
        const int corner = std::max(1, std::min(icon->width(), icon->height()) / 11);
        const QSize size(corner, corner);
        for (const QPoint& at : {icon->topLeft(), QPoint(icon->right() - corner + 1, icon->top()),
                                 QPoint(icon->left(), icon->bottom() - corner + 1),
                                 QPoint(icon->right() - corner + 1, icon->bottom() - corner + 1)}) {
            seen += pixels(QRect(at, size));
        }
        if (const std::optional<QColor> color = dominant(seen)) {
            return color;
        }
        // The corner pixels are dropped so the panel rows are judged on their own.
        seen.clear();
    }
    for (const QRect& panel : panels()) {
        // Three lines across the panel: far less to read than the whole, and as telling.
        for (const int row : {panel.height() / 4, panel.height() / 2, panel.height() * 3 / 4}) {
            seen += pixels(QRect(panel.left(), panel.top() + row, panel.width(), 1));
        }
    }
    return dominant(seen);
}

QList<QRect> X11PanelColor::panels()
{
    xcb_connection_t* connection = m_connection->get();
    const XcbConnection::Window root = m_connection->root();
    // The managed windows, and the root's children for a window manager that lists none.
    QList<XcbConnection::Window> windows =
        m_connection->windowListProperty(root, m_connection->atom("_NET_CLIENT_LIST"));
    // Root children not already in the client list are appended, so each window is checked once.
    if (const auto tree = owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, root),
                                                     nullptr))) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            if (!windows.contains(children[i])) {
                windows.append(children[i]);
            }
        }
    }
    const XcbConnection::Atom type = m_connection->atom("_NET_WM_WINDOW_TYPE");
    const XcbConnection::Atom dock = m_connection->atom("_NET_WM_WINDOW_TYPE_DOCK");
    QList<QRect> found;
    for (const XcbConnection::Window window : windows) {
        const std::optional<QByteArray> types = m_connection->property(window, type, XCB_ATOM_ATOM);
        bool isDock = false;
        // _NET_WM_WINDOW_TYPE holds a list of 32-bit atoms; any one of them being the dock type
        // makes the window a dock, and a missing property makes none.
        for (qsizetype i = 0; types && i + 4 <= types->size(); i += 4) {
            XcbConnection::Atom each = 0;
            std::memcpy(&each, types->constData() + i, 4);
            isDock |= each == dock;
        }
        if (!isDock) {
            continue;
        }
        const auto attributes = owned(xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, window), nullptr));
        const auto geometry =
            owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
        // Geometry is relative to the parent, so the window's origin is translated to root
        // coordinates for the rectangle.
        const auto origin = owned(xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr));
        // Unmapped or hidden docks are left out, as their pixels are not on screen.
        if (attributes && geometry && origin &&
            attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
            found.append(QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height));
        }
    }
    return found;
}

QList<QRgb> X11PanelColor::pixels(const QRect& rect)
{
    xcb_connection_t* connection = m_connection->get();
    const xcb_screen_t* screen = screenOf(connection, m_connection->root());
    if (screen == nullptr) {
        return {};
    }
    // Clipped so the request stays inside the root window; a rectangle wholly off screen becomes
    // empty and reads nothing.
    const QRect area =
        rect.intersected(QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels));
    // The usual screen: 24 bits of colour in 32-bit pixels.
    if (area.isEmpty() || screen->root_depth != 24 ||
        bitsPerPixel(connection, screen->root_depth) != 32 || !rgbBytes(*screen)) {
        return {};
    }
    // Z-pixmap format with every plane wanted returns one 32-bit word per pixel on this screen.
    const auto image = owned(xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, std::int16_t(area.x()),
                      std::int16_t(area.y()), std::uint16_t(area.width()),
                      std::uint16_t(area.height()), ~0u),
        nullptr));
    if (!image) {
        return {};
    }
    const int count = area.width() * area.height();
    // A reply shorter than four bytes per requested pixel is not read at all.
    if (xcb_get_image_data_length(image.get()) < count * 4) {
        return {};
    }
    const std::uint8_t* data = xcb_get_image_data(image.get());
    const bool bigEndian = xcb_get_setup(connection)->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
    QList<QRgb> read;
    read.reserve(count);
    // Rows of 32-bit pixels need no padding: each row is whole words.
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* p = data + 4 * i;
        // The server's image byte order decides how each word is assembled: little-endian bytes 10
        // 20 30 00 make 0x00302010, read as red 0x30, green 0x20, blue 0x10 by the masks checked
        // above.
        const std::uint32_t value = bigEndian ? std::uint32_t(p[0]) << 24 | p[1] << 16 |
                                                    p[2] << 8 | p[3]
                                              : std::uint32_t(p[3]) << 24 | p[2] << 16 |
                                                    p[1] << 8 | p[0];
        read.append(qRgb(int(value >> 16 & 0xff), int(value >> 8 & 0xff), int(value & 0xff)));
    }
    return read;
}

} // namespace pendril
