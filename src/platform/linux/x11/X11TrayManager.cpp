#include "X11TrayManager.h"

#include <QSocketNotifier>

#include <cstdlib>
#include <xcb/xcb.h>

namespace pendril {

X11TrayManager::X11TrayManager(std::shared_ptr<XcbConnection> connection, QObject* parent)
    : QObject(parent)
    , m_connection(std::move(connection))
{
    if (!m_connection || m_connection->root() == 0) {
        m_connection.reset();
        return;
    }
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection->get(), m_connection->root(), XCB_CW_EVENT_MASK,
                                 &mask);
    m_notifier = new QSocketNotifier(m_connection->fileDescriptor(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11TrayManager::readEvents);
    followManager();
}

void X11TrayManager::readEvents()
{
    bool managerChanged = false;
    const XcbConnection::Atom manager = m_connection->atom("MANAGER");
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
        default:
            break;
        }
        std::free(event);
    }
    if (m_connection->hasError()) {
        m_notifier->setEnabled(false);
        if (m_manager != 0) {
            m_manager = 0;
            emit changed();
        }
        return;
    }
    if (managerChanged) {
        followManager();
    }
}

void X11TrayManager::followManager()
{
    const XcbConnection::Window previous = m_manager;
    m_manager =
        m_connection
            ->selectionOwner(m_connection->atom(m_connection->traySelectionName().constData()))
            .value_or(0);
    if (m_manager != 0) {
        // Its window's end is the tray's end.
        const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection->get(), m_manager, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection->get());
    }
    if (m_manager != previous) {
        emit changed();
    }
}

} // namespace pendril
