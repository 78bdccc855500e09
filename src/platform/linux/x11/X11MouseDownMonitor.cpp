/*
 * Hears mouse presses anywhere on the X screen through XInput raw events selected on the root
 * window. The constructor checks the extension and its version and sets up a socket notifier.
 * setWatching turns the root's raw press mask on or off and waits for the server to take it.
 * readEvents drains the queue and emits mouseDown at most once per drain, when a click button was
 * pressed while watching.
 */
#include "X11MouseDownMonitor.h"

#include <QSocketNotifier>

#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace pendril {

namespace {

// Raw events reach root-window listeners during other clients' grabs from version 2.1 on.
constexpr std::uint32_t wantedMajor = 2;
// Asked for when negotiating; the server answers with the version it supports, and the constructor
// accepts anything from 2.1.
constexpr std::uint32_t wantedMinor = 2;

} // namespace

X11MouseDownMonitor::X11MouseDownMonitor(std::shared_ptr<XcbConnection> connection, QObject* parent)
    : MouseDownMonitor(parent)
    , m_connection(std::move(connection))
{
    if (!m_connection || m_connection->root() == 0 ||
        !m_connection->hasExtension("XInputExtension")) {
        m_connection.reset();
        return;
    }
    xcb_connection_t* c = m_connection->get();
    xcb_input_xi_query_version_reply_t* version = xcb_input_xi_query_version_reply(
        c, xcb_input_xi_query_version(c, wantedMajor, wantedMinor), nullptr);
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_input_id);
    const bool usable = version != nullptr && extension != nullptr && extension->present != 0 &&
                        (version->major_version > 2 ||
                         (version->major_version == 2 && version->minor_version >= 1));
    std::free(version);
    if (!usable) {
        m_connection.reset();
        return;
    }
    // Kept to tell this extension's generic events from other extensions' in readEvents.
    m_opcode = extension->major_opcode;
    m_notifier = new QSocketNotifier(m_connection->fileDescriptor(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11MouseDownMonitor::readEvents);
}

bool X11MouseDownMonitor::isClickButton(std::uint32_t button)
{
    // Button 0 is no button and 4 to 7 are wheel steps; 1 to 3 and 8 upward count, so a side
    // button (8) is a click.
    return button != 0 && (button < 4 || button > 7);
}

void X11MouseDownMonitor::setWatching(bool watching)
{
    if (!m_connection || watching == m_watching) {
        return;
    }
    m_watching = watching;
    // One mask entry for all master devices, one 32-bit word long; a zero word clears the
    // selection when watching stops.
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           watching ? std::uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS) : 0u};
    // Waited for: a press right after watching starts is already heard, whatever order the
    // server serves its clients in.
    xcb_connection_t* c = m_connection->get();
    std::free(xcb_request_check(
        c, xcb_input_xi_select_events_checked(c, m_connection->root(), 1, &mask.head)));
    // The wait may have read events off the socket without waking the notifier.
    QMetaObject::invokeMethod(this, &X11MouseDownMonitor::readPending, Qt::QueuedConnection);
}

void X11MouseDownMonitor::readPending()
{
    if (m_connection) {
        readEvents();
    }
}

void X11MouseDownMonitor::readEvents()
{
    bool pressed = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection->get())) {
        // The top bit marks an event sent by another client; it is stripped before the type is
        // compared.
        if ((event->response_type & 0x7f) == XCB_GE_GENERIC) {
            const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
            if (generic->extension == m_opcode &&
                generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
                const auto* press =
                    reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event);
                // Several presses in one drain give a single mouseDown.
                pressed |= isClickButton(press->detail);
            }
        }
        std::free(event);
    }
    if (m_connection->hasError()) {
        // On a failed connection nothing more will come: the notifier is turned off and nothing is
        // emitted.
        m_notifier->setEnabled(false);
        return;
    }
    // A press that was already on its way when watching stopped is no longer wanted.
    if (pressed && m_watching) {
        emit mouseDown();
    }
}

} // namespace pendril
