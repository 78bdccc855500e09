#include "X11ActivationMonitor.h"

#include <QSocketNotifier>

#include <cstdlib>
#include <xcb/xcb.h>

namespace pendril {

X11ActivationMonitor::X11ActivationMonitor(std::shared_ptr<XcbConnection> connection,
                                           QObject* parent)
    : ActivationMonitor(parent)
    , m_connection(std::move(connection))
{
    if (!m_connection || m_connection->root() == 0) {
        m_connection.reset();
        return;
    }
    m_notifier = new QSocketNotifier(m_connection->fileDescriptor(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11ActivationMonitor::readEvents);
}

void X11ActivationMonitor::setWatching(bool watching)
{
    if (!m_connection || watching == m_watching) {
        return;
    }
    m_watching = watching;
    const std::uint32_t mask = watching ? XCB_EVENT_MASK_PROPERTY_CHANGE : 0;
    xcb_connection_t* c = m_connection->get();
    // Waited for, so a change right after watching starts is told.
    std::free(xcb_request_check(c, xcb_change_window_attributes_checked(c, m_connection->root(),
                                                                        XCB_CW_EVENT_MASK, &mask)));
    if (watching) {
        m_active = activeWindow();
    }
    // The wait may have read events off the socket without waking the notifier.
    QMetaObject::invokeMethod(this, &X11ActivationMonitor::readEvents, Qt::QueuedConnection);
}

void X11ActivationMonitor::activate(quint64 window, quint32 userTime)
{
    if (!m_connection || window == 0) {
        return;
    }
    // As the window manager's protocol asks of an application: source 1, the user's time, and
    // no window of ours active now.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window);
    message.type = m_connection->atom("_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 1;
    message.data.data32[1] = userTime;
    message.data.data32[2] = XCB_NONE;
    xcb_send_event(m_connection->get(), 0, m_connection->root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(m_connection->get());
}

void X11ActivationMonitor::readEvents()
{
    if (!m_connection) {
        return;
    }
    bool changed = false;
    const XcbConnection::Atom active = m_connection->atom("_NET_ACTIVE_WINDOW");
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection->get())) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            changed |= notify->window == m_connection->root() && notify->atom == active;
        }
        std::free(event);
    }
    if (m_connection->hasError()) {
        // The server went away: nothing more will come.
        m_notifier->setEnabled(false);
        return;
    }
    // A change that was already on its way when watching stopped is no longer wanted.
    if (!changed || !m_watching) {
        return;
    }
    const quint64 now = activeWindow();
    if (now != m_active) {
        m_active = now;
        emit activeWindowChanged(now);
    }
}

quint64 X11ActivationMonitor::activeWindow()
{
    return m_connection
        ->windowProperty(m_connection->root(), m_connection->atom("_NET_ACTIVE_WINDOW"))
        .value_or(0);
}

} // namespace pendril
