/*
 * Tracks which window owns the tray selection, over a connection only this class reads events
 * from. The constructor selects structure events on the root window and watches the connection's
 * socket. readEvents drains events, noting MANAGER messages, the destruction of the current
 * manager window and property changes on it. It then calls followManager, which asks for the
 * selection owner, selects that window's property and structure events, and emits changed when the
 * owner differs. Within one batch, changed comes before propertyChanged.
 */
#include "X11TrayManager.h"

#include <QSocketNotifier>

#include <cstdlib>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace pendril {

X11TrayManager::X11TrayManager(std::shared_ptr<XcbConnection> connection, QObject* parent)
    : QObject(parent)
    , m_connection(std::move(connection))
{
    // Without a connection or a root window nothing is watched: m_manager stays 0 and connection()
    // returns null, which X11TrayColors checks.
    if (!m_connection || m_connection->root() == 0) {
        m_connection.reset();
        return;
    }
    // A new tray manager announces itself to the root window's structure listeners.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection->get(), m_connection->root(), XCB_CW_EVENT_MASK,
                                 &mask);
    // The notifier fires only when bytes reach the socket, not for events already in xcb's queue;
    // readEvents drains those itself.
    m_notifier = new QSocketNotifier(m_connection->fileDescriptor(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11TrayManager::readEvents);
    followManager();
}

void X11TrayManager::readEvents()
{
    const XcbConnection::Atom manager = m_connection->atom("MANAGER");
    // The first event comes off the socket; the rest may already wait in the connection's queue,
    // read there while a reply was awaited (here or by a listener), where no notifier sees them.
    xcb_generic_event_t* (*next)(xcb_connection_t*) = &xcb_poll_for_event;
    while (true) {
        bool managerChanged = false;
        std::vector<quint32> properties;
        while (xcb_generic_event_t* raw = next(m_connection->get())) {
            const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(raw, &std::free);
            // Masking with 0x7f drops the bit X sets on events sent by another client, so a
            // MANAGER message sent with SendEvent still counts as a client message.
            switch (event->response_type & 0x7f) {
            case XCB_CLIENT_MESSAGE:
                managerChanged |=
                    reinterpret_cast<const xcb_client_message_event_t*>(raw)->type == manager;
                break;
            case XCB_DESTROY_NOTIFY:
                // Only the current manager window's end counts; followManager selected structure
                // events on that window.
                managerChanged |=
                    reinterpret_cast<const xcb_destroy_notify_event_t*>(raw)->window == m_manager;
                break;
            case XCB_PROPERTY_NOTIFY: {
                const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(raw);
                if (notify->window == m_manager) {
                    properties.push_back(notify->atom);
                }
                break;
            }
            default:
                break;
            }
        }
        // A broken connection does not recover: the notifier stops, and a tray that was present is
        // reported gone once.
        if (m_connection->hasError()) {
            m_notifier->setEnabled(false);
            if (m_manager != 0) {
                m_manager = 0;
                emit changed();
            }
            return;
        }
        // A pass with nothing of interest ends the loop, including a later pass over the queue.
        if (!managerChanged && properties.empty()) {
            return;
        }
        if (managerChanged) {
            followManager();
        }
        for (const quint32 property : properties) {
            emit propertyChanged(property);
        }
        // followManager and propertyChanged listeners make round trips, and xcb may queue events
        // it reads while waiting. Later passes drain that queue without reading the socket.
        next = &xcb_poll_for_queued_event;
    }
}

void X11TrayManager::followManager()
{
    const XcbConnection::Window previous = m_manager;
    // No owner, or a failed request, gives 0.
    m_manager =
        m_connection
            ->selectionOwner(m_connection->atom(m_connection->traySelectionName().constData()))
            .value_or(0);
    if (m_manager != 0) {
        // Its window's end is the tray's end; its properties are what it asks of its icons.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection->get(), m_manager, XCB_CW_EVENT_MASK, &mask);
        // Flushed so that the event selection reaches the server now, not with some later request.
        xcb_flush(m_connection->get());
    }
    // The same owner announcing itself again emits nothing.
    if (m_manager != previous) {
        emit changed();
    }
}

} // namespace pendril
