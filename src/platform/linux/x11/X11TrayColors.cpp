/*
 * Keeps the tray's foreground colour current: the constructor hooks the tray manager's signals so
 * that a new manager window, or a change to its colours property, calls readColors. readColors
 * reads the property, parses it with foregroundOf and emits changed only when the result differs.
 */
#include "X11TrayColors.h"

#include <algorithm>
#include <cstring>
#include <xcb/xcb.h>

namespace pendril {

X11TrayColors::X11TrayColors(std::shared_ptr<X11TrayManager> manager, QObject* parent)
    : QObject(parent)
    , m_manager(std::move(manager))
{
    // Without a manager or an X connection nothing is watched, and the colour stays none.
    if (!m_manager || !m_manager->connection()) {
        m_manager.reset();
        return;
    }
    connect(m_manager.get(), &X11TrayManager::changed, this, &X11TrayColors::readColors);
    connect(m_manager.get(), &X11TrayManager::propertyChanged, this, [this](quint32 property) {
        if (property == m_manager->connection()->atom("_NET_SYSTEM_TRAY_COLORS")) {
            readColors();
        }
    });
    readColors();
}

std::optional<QColor> X11TrayColors::foregroundOf(const QByteArray& property)
{
    // Twelve cardinals of four bytes each; only the first three are used.
    if (property.size() < 12 * 4) {
        return std::nullopt;
    }
    std::uint32_t rgb[3] = {};
    std::memcpy(rgb, property.constData(), sizeof rgb);
    for (std::uint32_t& channel : rgb) {
        // Clamped to 16 bits, so a channel of 70000 reads as 65535.
        channel = std::min<std::uint32_t>(channel, 0xffff);
    }
    return QColor::fromRgba64(static_cast<quint16>(rgb[0]), static_cast<quint16>(rgb[1]),
                              static_cast<quint16>(rgb[2]));
}

void X11TrayColors::readColors()
{
    std::optional<QColor> color;
    if (const XcbConnection::Window window = m_manager->window(); window != 0) {
        XcbConnection& connection = *m_manager->connection();
        const std::optional<QByteArray> value = connection.property(
            window, connection.atom("_NET_SYSTEM_TRAY_COLORS"), XCB_ATOM_CARDINAL);
        if (value) {
            color = foregroundOf(*value);
        }
    }
    // An equal colour, or none twice in a row, emits nothing.
    if (color != m_foreground) {
        m_foreground = color;
        emit changed();
    }
}

} // namespace pendril
