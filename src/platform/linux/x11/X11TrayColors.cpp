#include "X11TrayColors.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace pendril {

X11TrayColors::X11TrayColors(std::shared_ptr<XcbConnection> connection, QObject* parent)
    : QObject(parent)
    , m_connection(std::move(connection))
{
    if (!m_connection || m_connection->root() == 0) {
        m_connection.reset();
        return;
    }
    // A new tray manager announces itself to the root window's structure listeners.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection->get(), m_connection->root(), XCB_CW_EVENT_MASK,
                                 &mask);
    m_notifier = new QSocketNotifier(m_connection->fileDescriptor(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11TrayColors::readEvents);
    followManager();
}

std::optional<QColor> X11TrayColors::foregroundOf(const QByteArray& property)
{
    if (property.size() < 12 * 4) {
        return std::nullopt;
    }
    std::uint32_t rgb[3] = {};
    std::memcpy(rgb, property.constData(), sizeof rgb);
    for (std::uint32_t& channel : rgb) {
        channel = std::min<std::uint32_t>(channel, 0xffff);
    }
    return QColor::fromRgba64(static_cast<quint16>(rgb[0]), static_cast<quint16>(rgb[1]),
                              static_cast<quint16>(rgb[2]));
}

void X11TrayColors::readEvents()
{
    bool managerChanged = false;
    bool colorsChanged = false;
    const XcbConnection::Atom manager = m_connection->atom("MANAGER");
    const XcbConnection::Atom colors = m_connection->atom("_NET_SYSTEM_TRAY_COLORS");
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection->get())) {
        switch (event->response_type & 0x7f) {
        case XCB_CLIENT_MESSAGE:
            managerChanged |=
                reinterpret_cast<const xcb_client_message_event_t*>(event)->type == manager;
            break;
        case XCB_DESTROY_NOTIFY:
            managerChanged |=
                reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == m_manager;
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            colorsChanged |= notify->window == m_manager && notify->atom == colors;
            break;
        }
        default:
            break;
        }
        std::free(event);
    }
    if (m_connection->hasError()) {
        m_notifier->setEnabled(false);
        return;
    }
    if (managerChanged) {
        followManager();
    } else if (colorsChanged) {
        readColors();
    }
}

void X11TrayColors::followManager()
{
    const std::optional<XcbConnection::Window> owner = m_connection->selectionOwner(
        m_connection->atom(m_connection->traySelectionName().constData()));
    m_manager = owner.value_or(0);
    if (m_manager != 0) {
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection->get(), m_manager, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection->get());
    }
    readColors();
}

void X11TrayColors::readColors()
{
    std::optional<QColor> color;
    if (m_manager != 0) {
        const std::optional<QByteArray> value = m_connection->property(
            m_manager, m_connection->atom("_NET_SYSTEM_TRAY_COLORS"), XCB_ATOM_CARDINAL);
        if (value) {
            color = foregroundOf(*value);
        }
    }
    if (color != m_foreground) {
        m_foreground = color;
        emit changed();
    }
}

} // namespace pendril
