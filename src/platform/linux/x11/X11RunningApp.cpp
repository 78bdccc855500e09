#include "X11RunningApp.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstring>
#include <xcb/xcb.h>

namespace pendril {
namespace {

// ICCCM's WM_STATE value for a window shown as an icon.
constexpr std::uint32_t iconicState = 3;
// EWMH's source indication for a request on the user's behalf from a pager-like tool.
constexpr std::uint32_t sourcePager = 2;

// How long the window manager gets to iconify the windows; one that hasn't by then ignored the
// request (some refuse it for windows they give no minimise button). A busy compositing manager
// may take seconds (mutter did, for a window it had just shown again).
constexpr int iconifyWaitMs = 5000;
constexpr int iconifyPollMs = 25;

bool isIconic(XcbConnection& connection, XcbConnection::Window window)
{
    const XcbConnection::Atom wmState = connection.atom("WM_STATE");
    const std::optional<QByteArray> state = connection.property(window, wmState, wmState);
    std::uint32_t value = 0;
    if (!state || state->size() < 4) {
        return false;
    }
    std::memcpy(&value, state->constData(), 4);
    return value == iconicState;
}

// Tells `done` once every window is iconic, or that the window manager left them shown.
void awaitIconic(std::shared_ptr<XcbConnection> connection, QList<XcbConnection::Window> windows,
                 QDeadlineTimer deadline, RunningApp::HideDone done)
{
    if (!connection->hasError() &&
        std::all_of(windows.cbegin(), windows.cend(), [&connection](XcbConnection::Window each) {
            return isIconic(*connection, each);
        })) {
        done(true, QString());
        return;
    }
    if (connection->hasError() || deadline.hasExpired()) {
        done(false, QStringLiteral("the window manager left its windows shown (it ignores "
                                   "requests to minimise them)"));
        return;
    }
    QTimer::singleShot(iconifyPollMs, [connection = std::move(connection),
                                       windows = std::move(windows), deadline,
                                       done = std::move(done)]() mutable {
        awaitIconic(std::move(connection), std::move(windows), deadline, std::move(done));
    });
}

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

void X11RunningApp::hide(HideDone done)
{
    QString whyNot;
    if (m_connection->hasError()) {
        whyNot = QStringLiteral("the X server can't be reached");
    } else if (!windowManagerRuns()) {
        whyNot = QStringLiteral("no window manager runs");
    } else {
        const QList<XcbConnection::Window> windows = windowsOf(*m_connection, processID());
        for (const XcbConnection::Window window : windows) {
            sendToRoot(window, m_connection->atom("WM_CHANGE_STATE"), {iconicState, 0, 0, 0, 0});
        }
        xcb_flush(m_connection->get());
        if (windows.isEmpty()) {
            whyNot = QStringLiteral("the window manager lists no window of its process");
        } else if (done) {
            // Asking is not hiding: the answer is what the window manager did.
            awaitIconic(m_connection, windows, QDeadlineTimer(iconifyWaitMs), std::move(done));
            return;
        }
    }
    if (done) {
        done(whyNot.isEmpty(), whyNot);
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
