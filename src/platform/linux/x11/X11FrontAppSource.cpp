#include "X11FrontAppSource.h"

#include "X11RunningApp.h"
#include "platform/linux/processes/ProcessFacts.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSet>
#include <QSocketNotifier>

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace pendril {
X11FrontAppSource::X11FrontAppSource(AppCatalog& catalog, QObject* parent)
    : X11FrontAppSource(isWaylandSession(qgetenv("XDG_SESSION_TYPE"), qgetenv("WAYLAND_DISPLAY"))
                            ? nullptr
                            : XcbConnection::open(),
                        catalog, QCoreApplication::applicationPid(), parent)
{
}

X11FrontAppSource::X11FrontAppSource(std::shared_ptr<XcbConnection> connection, AppCatalog& catalog,
                                     qint64 ownPid, QObject* parent)
    : FrontAppSource(parent)
    , m_connection(std::move(connection))
    , m_naming(catalog)
    , m_ownPid(ownPid)
{
    if (!m_connection || m_connection->root() == 0) {
        m_connection.reset();
        return;
    }
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection->get(), m_connection->root(), XCB_CW_EVENT_MASK,
                                 &mask);
    xcb_flush(m_connection->get());
    m_notifier = new QSocketNotifier(m_connection->fileDescriptor(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readEvents(true); });
    // Whoever awaits a reply on this connection (our own reads, an app's hide waiting for the
    // window manager) takes the events that came meanwhile off the socket into the connection's
    // queue, where no notifier sees them: they are read there before the thread sleeps.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread())) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { readEvents(false); });
    }
    activeWindowChanged();
}

bool X11FrontAppSource::isWaylandSession(const QByteArray& sessionType,
                                         const QByteArray& waylandDisplay)
{
    if (sessionType == "wayland") {
        return true;
    }
    return !waylandDisplay.isEmpty() && sessionType != "x11";
}

void X11FrontAppSource::readEvents(bool fromSocket)
{
    if (m_connection->hasError()) {
        // The server went away: nothing more will come.
        m_notifier->setEnabled(false);
        return;
    }
    const XcbConnection::Atom active = m_connection->atom("_NET_ACTIVE_WINDOW");
    const XcbConnection::Atom netState = m_connection->atom("_NET_WM_STATE");
    const XcbConnection::Atom wmState = m_connection->atom("WM_STATE");
    xcb_generic_event_t* (*next)(xcb_connection_t*) =
        fromSocket ? &xcb_poll_for_event : &xcb_poll_for_queued_event;
    while (true) {
        bool activeChanged = false;
        while (xcb_generic_event_t* event = next(m_connection->get())) {
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
                activeChanged |=
                    (notify->window == m_connection->root() && notify->atom == active) ||
                    (notify->window == m_watched && m_watched != 0 &&
                     (notify->atom == netState || notify->atom == wmState));
            }
            std::free(event);
        }
        if (m_connection->hasError()) {
            // The server went away: nothing more will come.
            m_notifier->setEnabled(false);
            return;
        }
        if (!activeChanged) {
            return;
        }
        activeWindowChanged();
        // Its replies (and those of whoever its news reached) may have queued more.
        next = &xcb_poll_for_queued_event;
    }
}

void X11FrontAppSource::activeWindowChanged()
{
    std::optional<XcbConnection::Window> window = m_connection->windowProperty(
        m_connection->root(), m_connection->atom("_NET_ACTIVE_WINDOW"));
    watchActiveWindow(window.value_or(0));
    std::optional<qint64> pid;
    const std::optional<qint64> trayPid = trayManagerPid();
    if (window && *window != 0) {
        pid = m_connection->windowPid(*window);
        if (pid != m_ownPid) {
            switch (chromeOf(*window, pid, trayPid)) {
            case Chrome::panel:
                // A panel, dock or the tray took the focus (a click on the tray): no app came to
                // front, the last one keeps it.
                return;
            case Chrome::desktop:
                // A click on the desktop, or the window manager's pick once the last window was
                // minimised or closed: no app is in front.
                window.reset();
                break;
            case Chrome::none:
                break;
            }
        }
    }
    if (window && *window != 0 && pid == m_ownPid) {
        // Our own window: the app in front is the topmost other one still shown. Panels and
        // docks stack above every app, so they are passed over too; minimised windows stay in
        // the stacking list, and none of them is in front.
        const QList<XcbConnection::Window> stacking = m_connection->windowListProperty(
            m_connection->root(), m_connection->atom("_NET_CLIENT_LIST_STACKING"));
        window.reset();
        pid.reset();
        for (auto each = stacking.crbegin(); each != stacking.crend(); ++each) {
            const std::optional<qint64> other = m_connection->windowPid(*each);
            if (other && *other != m_ownPid && chromeOf(*each, other, trayPid) == Chrome::none &&
                !isMinimized(*each)) {
                window = *each;
                pid = other;
                break;
            }
        }
    }
    if (!window || *window == 0 || !pid || *pid <= 0 || isMinimized(*window)) {
        // No active window (None once the last one was minimised or closed), one already gone,
        // or one of no process we can tell: no app's window is in front.
        if (m_front) {
            m_front.reset();
            emit frontCleared();
        }
        return;
    }
    RunningAppPtr app = appOf(cluesOf(*window, *pid));
    if (!sameApp(app, m_front)) {
        m_front = app;
        emit appActivated(app);
    }
}

void X11FrontAppSource::watchActiveWindow(XcbConnection::Window window)
{
    // Some window managers (openbox, xfwm4) leave a window they minimised active when no other
    // can take the focus: its own state is then the only news that it left the front.
    if (window == m_watched) {
        return;
    }
    const std::uint32_t none = XCB_EVENT_MASK_NO_EVENT;
    const std::uint32_t changes = XCB_EVENT_MASK_PROPERTY_CHANGE;
    if (m_watched != 0) {
        xcb_change_window_attributes(m_connection->get(), m_watched, XCB_CW_EVENT_MASK, &none);
    }
    if (window != 0) {
        xcb_change_window_attributes(m_connection->get(), window, XCB_CW_EVENT_MASK, &changes);
    }
    xcb_flush(m_connection->get());
    m_watched = window;
}

bool X11FrontAppSource::isMinimized(XcbConnection::Window window)
{
    const std::optional<QByteArray> states =
        m_connection->property(window, m_connection->atom("_NET_WM_STATE"), XCB_ATOM_ATOM);
    if (!states) {
        return false;
    }
    const XcbConnection::Atom hidden = m_connection->atom("_NET_WM_STATE_HIDDEN");
    for (qsizetype at = 0; at + 4 <= states->size(); at += 4) {
        XcbConnection::Atom state = 0;
        std::memcpy(&state, states->constData() + at, 4);
        if (state == hidden) {
            return true;
        }
    }
    return false;
}

std::optional<qint64> X11FrontAppSource::trayManagerPid()
{
    const std::optional<XcbConnection::Window> owner = m_connection->selectionOwner(
        m_connection->atom(m_connection->traySelectionName().constData()));
    return owner ? m_connection->windowPid(*owner) : std::nullopt;
}

X11FrontAppSource::Chrome X11FrontAppSource::chromeOf(XcbConnection::Window window,
                                                      const std::optional<qint64>& pid,
                                                      const std::optional<qint64>& trayPid)
{
    if (pid && trayPid && *pid == *trayPid) {
        return Chrome::panel;
    }
    const std::optional<QByteArray> types =
        m_connection->property(window, m_connection->atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM);
    if (!types) {
        return Chrome::none;
    }
    const XcbConnection::Atom dock = m_connection->atom("_NET_WM_WINDOW_TYPE_DOCK");
    const XcbConnection::Atom desktop = m_connection->atom("_NET_WM_WINDOW_TYPE_DESKTOP");
    for (qsizetype at = 0; at + 4 <= types->size(); at += 4) {
        XcbConnection::Atom type = 0;
        std::memcpy(&type, types->constData() + at, 4);
        if (type == dock) {
            return Chrome::panel;
        }
        if (type == desktop) {
            return Chrome::desktop;
        }
    }
    return Chrome::none;
}

QList<RunningAppPtr> X11FrontAppSource::runningApps()
{
    if (!m_connection || m_connection->hasError()) {
        return {};
    }
    const QList<XcbConnection::Window> clients = m_connection->windowListProperty(
        m_connection->root(), m_connection->atom("_NET_CLIENT_LIST"));
    QList<RunningAppPtr> apps;
    QSet<qint64> seen;
    for (const XcbConnection::Window window : clients) {
        const std::optional<qint64> pid = m_connection->windowPid(window);
        if (!pid || *pid <= 0 || *pid == m_ownPid || seen.contains(*pid)) {
            continue;
        }
        seen.insert(*pid);
        // Only installed apps: another could not be offered by name.
        const AppClues clues = cluesOf(window, *pid);
        if (m_naming.installedApp(clues)) {
            apps << appOf(clues);
        }
    }
    return apps;
}

RunningAppPtr X11FrontAppSource::appOf(const AppClues& clues)
{
    const AppName name = m_naming.name(clues);
    return std::make_shared<X11RunningApp>(m_connection, clues.processID,
                                           ProcessFacts::startTime(clues.processID), name.id,
                                           name.displayName);
}

AppClues X11FrontAppSource::cluesOf(XcbConnection::Window window, qint64 pid)
{
    AppClues clues;
    clues.processID = pid;
    const XcbConnection::Atom utf8 = m_connection->atom("UTF8_STRING");
    for (const char* property : {"_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE"}) {
        const std::optional<QByteArray> value =
            m_connection->property(window, m_connection->atom(property), utf8);
        if (value) {
            clues.desktopIDs << QString::fromUtf8(*value);
        }
    }
    // WM_CLASS holds the instance's name, then the class's.
    const std::optional<QByteArray> windowClass =
        m_connection->property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    if (windowClass) {
        const QList<QByteArray> parts = windowClass->split('\0');
        for (const qsizetype part : {1, 0}) {
            const QString name = QString::fromUtf8(parts.value(part));
            if (!name.isEmpty()) {
                clues.windowClasses << name;
            }
        }
    }
    return clues;
}

} // namespace pendril
