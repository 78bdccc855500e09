#include "X11RunningApp.h"

#include <array>
#include <xcb/xcb.h>

namespace pendril {
namespace {

// ICCCM's WM_STATE value for a window shown as an icon.
constexpr std::uint32_t iconicState = 3;
// EWMH's source indication for a request on the user's behalf from a pager-like tool.
constexpr std::uint32_t sourcePager = 2;

} // namespace

X11RunningApp::X11RunningApp(std::shared_ptr<XcbConnection> connection, qint64 processID,
                             quint64 startTime, std::optional<QString> appID,
                             std::optional<QString> displayName)
    : RunningApp(processID, startTime, std::move(appID), std::move(displayName))
    , m_connection(std::move(connection))
{
}

QList<XcbConnection::Window> X11RunningApp::windowsOf(XcbConnection& connection, qint64 processID)
{
    QList<XcbConnection::Window> clients = connection.windowListProperty(
        connection.root(), connection.atom("_NET_CLIENT_LIST_STACKING"));
    if (clients.isEmpty()) {
        clients =
            connection.windowListProperty(connection.root(), connection.atom("_NET_CLIENT_LIST"));
    }
    QList<XcbConnection::Window> windows;
    for (const XcbConnection::Window window : clients) {
        if (connection.windowPid(window) == processID) {
            windows << window;
        }
    }
    return windows;
}

void X11RunningApp::hide(std::function<void(bool hidden)> done)
{
    bool asked = false;
    if (!m_connection->hasError() && windowManagerRuns()) {
        const QList<XcbConnection::Window> windows = windowsOf(*m_connection, processID());
        for (const XcbConnection::Window window : windows) {
            sendToRoot(window, m_connection->atom("WM_CHANGE_STATE"), {iconicState, 0, 0, 0, 0});
        }
        xcb_flush(m_connection->get());
        asked = !windows.isEmpty();
    }
    if (done) {
        done(asked);
    }
}

bool X11RunningApp::unhideAndActivate()
{
    if (m_connection->hasError() || !windowManagerRuns()) {
        return false;
    }
    const QList<XcbConnection::Window> windows = windowsOf(*m_connection, processID());
    if (windows.isEmpty()) {
        return false;
    }
    sendToRoot(windows.last(), m_connection->atom("_NET_ACTIVE_WINDOW"),
               {sourcePager, XCB_CURRENT_TIME, 0, 0, 0});
    xcb_flush(m_connection->get());
    return true;
}

bool X11RunningApp::windowManagerRuns()
{
    return m_connection
        ->windowProperty(m_connection->root(), m_connection->atom("_NET_SUPPORTING_WM_CHECK"))
        .has_value();
}

void X11RunningApp::sendToRoot(XcbConnection::Window window, XcbConnection::Atom type,
                               const std::array<std::uint32_t, 5>& data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (std::size_t i = 0; i < data.size(); ++i) {
        event.data.data32[i] = data[i];
    }
    xcb_send_event(m_connection->get(), 0, m_connection->root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

} // namespace pendril
