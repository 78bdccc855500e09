#include "X11DockWindows.h"

#include <QSocketNotifier>

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace pendril {

X11DockWindows::X11DockWindows(std::shared_ptr<XcbConnection> connection, QObject* parent)
    : QObject(parent)
    , m_connection(std::move(connection))
{
    if (!m_connection || m_connection->root() == 0) {
        m_connection.reset();
        return;
    }
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_connection_t* c = m_connection->get();
    // Waited for, so a list written right after this is told.
    std::free(xcb_request_check(c, xcb_change_window_attributes_checked(c, m_connection->root(),
                                                                        XCB_CW_EVENT_MASK, &mask)));
    readClients();
    m_notifier = new QSocketNotifier(m_connection->fileDescriptor(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11DockWindows::readEvents);
    // The wait may have read events off the socket without waking the notifier.
    QMetaObject::invokeMethod(this, &X11DockWindows::readEvents, Qt::QueuedConnection);
}

void X11DockWindows::readEvents()
{
    if (!m_connection) {
        return;
    }
    bool listed = false;
    const XcbConnection::Atom clientList = m_connection->atom("_NET_CLIENT_LIST");
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection->get())) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            listed |= notify->window == m_connection->root() && notify->atom == clientList;
        }
        std::free(event);
    }
    if (m_connection->hasError()) {
        // The server went away: nothing more will come.
        m_notifier->setEnabled(false);
        return;
    }
    if (listed && readClients()) {
        emit changed();
    }
}

bool X11DockWindows::readClients()
{
    const QList<XcbConnection::Window> clients = m_connection->windowListProperty(
        m_connection->root(), m_connection->atom("_NET_CLIENT_LIST"));
    // A window's type is set before it maps, so only the newly listed are asked: an ordinary
    // window opening costs one round trip, not one per window.
    QList<XcbConnection::Window> docks;
    for (const XcbConnection::Window window : clients) {
        if (m_clients.contains(window) ? m_docks.contains(window) : isDock(window)) {
            docks.append(window);
        }
    }
    m_clients = clients;
    if (docks == m_docks) {
        return false;
    }
    m_docks = docks;
    return true;
}

bool X11DockWindows::isDock(XcbConnection::Window window)
{
    const std::optional<QByteArray> types =
        m_connection->property(window, m_connection->atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM);
    const XcbConnection::Atom dock = m_connection->atom("_NET_WM_WINDOW_TYPE_DOCK");
    for (qsizetype i = 0; types && i + 4 <= types->size(); i += 4) {
        XcbConnection::Atom each = 0;
        std::memcpy(&each, types->constData() + i, 4);
        if (each == dock) {
            return true;
        }
    }
    return false;
}

} // namespace pendril
