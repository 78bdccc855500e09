/*
 * Follows the wlroots foreign-toplevel protocol without ever blocking the Qt event loop. probe()
 * checks once, within a deadline, whether a compositor offers the protocol. setOpen(true) connects
 * without waiting and makes a Connection, whose socket notifiers drive readEvents() and flush().
 * The Connection binds the manager and the seat from the registry, then makes two round trips: the
 * first ends the globals stage, and the second marks the initial toplevels as complete. Each
 * Handle gathers events in pending and copies them to current at done. setMinimized() ends each
 * request with a sync round trip, and either its answer or a timeout settles the request. broke()
 * marks the connection, and the connection is closed later.
 */
#include "WlrToplevels.h"

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>

namespace pendril {

// One toplevel: what the compositor has sent since its last done, and what it marked done.
struct WlrToplevels::Handle {
    // Back pointer, so that the done and closed events can set the connection's changed flag and
    // remove this handle.
    Connection* connection;
    zwlr_foreign_toplevel_handle_v1* proxy;
    // Filled by the app_id and state events, and copied into current only at done.
    Toplevel pending;
    Toplevel current;
    // False until the first done; until then the handle is left out of toplevels() and
    // handlesOf().
    bool done = false;
};

namespace {

// The newest version whose events this code knows.
constexpr uint32_t managerVersion = 3;

// A request waiting for the compositor's answer to the round trip that follows it.
struct Request {
    // The connection the sync was made on, so that requestDone can read its handles and reach the
    // owner.
    WlrToplevels::Connection* connection;
    // Taken from m_lastRequest; it matches both the answer and the timeout to this request.
    quint64 id;
    wl_callback* callback;
    QString appID;
    // The state that was asked for, which is compared with the handles' pending state when the
    // answer comes.
    bool minimized;
    std::function<void(bool)> done;
};

// Title, output and parent events are not kept, but every listener slot still needs a function,
// because libwayland calls one for each event.
void ignoreText(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
void ignoreOutput(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void ignoreParent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

// A connection to the compositor's socket that never waits: the socket is non-blocking, so even
// a compositor that accepts nothing more (its queue of connections full) cannot hold us up.
wl_display* connectWithoutWaiting(const QByteArray& display)
{
    // An empty argument falls back to WAYLAND_DISPLAY, and then to "wayland-0".
    QByteArray name = display.isEmpty() ? qgetenv("WAYLAND_DISPLAY") : display;
    if (name.isEmpty()) {
        name = "wayland-0";
    }
    QByteArray path = name;
    // A name that begins with '/' is a full path. Any other name is taken relative to
    // XDG_RUNTIME_DIR, and without that folder no connection is tried.
    if (!name.startsWith('/')) {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        if (runtime.isEmpty()) {
            return nullptr;
        }
        path = runtime + '/' + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating zero, which the {} initialisation supplies; a longer
    // path is refused, never cut short.
    if (path.size() >= static_cast<qsizetype>(sizeof(address.sun_path))) {
        return nullptr;
    }
    std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return nullptr;
    }
    // With SOCK_NONBLOCK, connecting to a listener whose backlog is full fails at once instead of
    // waiting, and this returns null.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return nullptr;
    }
    // Takes the socket, and closes it when it fails.
    return wl_display_connect_to_fd(fd);
}

} // namespace

// One open connection and everything the compositor told on it.
struct WlrToplevels::Connection {
    // Moves only forward, globals then toplevels then ready, through handshakeDone.
    enum class Stage {
        globals,   // waiting for the compositor's globals
        toplevels, // the manager bound, waiting for the toplevels open now
        ready,
    };

    // Both notifiers are on the display's one socket. The writer stays off until a flush finds the
    // socket full.
    Connection(WlrToplevels* owner, wl_display* display)
        : owner(owner)
        , display(display)
        , reader(new QSocketNotifier(wl_display_get_fd(display), QSocketNotifier::Read))
        , writer(new QSocketNotifier(wl_display_get_fd(display), QSocketNotifier::Write))
    {
        writer->setEnabled(false);
    }

    // The callbacks and protocol objects are destroyed before the display is disconnected, as
    // libwayland requires. Pending requests are not told here; setOpen(false) tells them.
    ~Connection()
    {
        // A notifier may be the one whose signal is being handled: gone once that is over.
        reader->setEnabled(false);
        writer->setEnabled(false);
        reader->deleteLater();
        writer->deleteLater();
        for (const std::unique_ptr<Request>& request : requests) {
            wl_callback_destroy(request->callback);
        }
        if (handshake != nullptr) {
            wl_callback_destroy(handshake);
        }
        for (const std::unique_ptr<Handle>& handle : handles) {
            zwlr_foreign_toplevel_handle_v1_destroy(handle->proxy);
        }
        if (manager != nullptr) {
            zwlr_foreign_toplevel_manager_v1_destroy(manager);
        }
        if (seat != nullptr) {
            wl_seat_destroy(seat);
        }
        if (registry != nullptr) {
            wl_registry_destroy(registry);
        }
        wl_display_disconnect(display);
    }

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Asks for the globals; the rest follows from the answers.
    void start();
    // Only one handshake sync is outstanding at a time; it is kept in handshake so that the
    // destructor can free it.
    void roundTrip();
    // The done handles with this app id, oldest first.
    std::vector<Handle*> handlesOf(const QString& appID) const;

    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version);
    static void globalRemove(void*, wl_registry*, uint32_t) {}
    static void toplevel(void* data, zwlr_foreign_toplevel_manager_v1* manager,
                         zwlr_foreign_toplevel_handle_v1* handle);
    static void finished(void* data, zwlr_foreign_toplevel_manager_v1* manager);
    static void handshakeDone(void* data, wl_callback* callback, uint32_t);
    static void requestDone(void* data, wl_callback* callback, uint32_t);

    WlrToplevels* owner;
    wl_display* display;
    QSocketNotifier* reader;
    QSocketNotifier* writer;
    wl_registry* registry = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager = nullptr;
    wl_seat* seat = nullptr;
    wl_callback* handshake = nullptr;
    Stage stage = Stage::globals;
    // The Handle addresses are the listener data, and unique_ptr keeps them stable when the vector
    // grows.
    std::vector<std::unique_ptr<Handle>> handles;
    std::vector<std::unique_ptr<Request>> requests;
    // Something toplevels() gives changed since it was last told.
    bool changed = false;
    // Set when the protocol is missing or the socket fails. A broken connection dispatches nothing
    // more and is replaced at the next setOpen(true).
    bool broken = false;
};

void WlrToplevels::Connection::start()
{
    static const wl_registry_listener registryListener{&Connection::global,
                                                       &Connection::globalRemove};
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, this);
    // The reply to this sync comes after every global event, so at that point the registry is
    // complete.
    roundTrip();
}

void WlrToplevels::Connection::roundTrip()
{
    static const wl_callback_listener handshakeListener{&Connection::handshakeDone};
    handshake = wl_display_sync(display);
    wl_callback_add_listener(handshake, &handshakeListener, this);
}

void WlrToplevels::Connection::global(void* data, wl_registry* registry, uint32_t name,
                                      const char* interface, uint32_t version)
{
    auto* self = static_cast<Connection*>(data);
    // Only the first manager and the first seat that are advertised are bound.
    if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0 &&
        self->manager == nullptr) {
        static const zwlr_foreign_toplevel_manager_v1_listener managerListener{
            &Connection::toplevel, &Connection::finished};
        self->manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface,
                             std::min(version, managerVersion)));
        zwlr_foreign_toplevel_manager_v1_add_listener(self->manager, &managerListener, self);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && self->seat == nullptr) {
        // Only to name the seat a toplevel is focused on; its events are not needed.
        self->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    }
}

void WlrToplevels::Connection::handshakeDone(void* data, wl_callback* callback, uint32_t)
{
    auto* self = static_cast<Connection*>(data);
    // The callback is freed as it fires, and handshake is cleared so that the destructor does not
    // free it twice.
    wl_callback_destroy(callback);
    self->handshake = nullptr;
    if (self->stage == Stage::globals) {
        if (self->manager == nullptr) {
            // A compositor without the protocol: nothing will ever come.
            self->broken = true;
            return;
        }
        // The manager sends the toplevels open now when it is bound, before this answer.
        self->stage = Stage::toplevels;
        // The second sync fences the toplevel events sent at bind.
        self->roundTrip();
    } else if (self->stage == Stage::toplevels) {
        self->stage = Stage::ready;
        // Set so that the first readEvents() after ready reports the initial list, even an empty
        // one.
        self->changed = true;
    }
}

void WlrToplevels::Connection::toplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                                        zwlr_foreign_toplevel_handle_v1* proxy)
{
    static const zwlr_foreign_toplevel_handle_v1_listener handleListener{
        .title = &ignoreText,
        .app_id =
            [](void* data, zwlr_foreign_toplevel_handle_v1*, const char* appID) {
                static_cast<Handle*>(data)->pending.appID = QString::fromUtf8(appID);
            },
        .output_enter = &ignoreOutput,
        .output_leave = &ignoreOutput,
        .state =
            [](void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
                auto* handle = static_cast<Handle*>(data);
                // Each state event carries the whole set, so both flags are cleared and rebuilt.
                // For example, an array holding only ACTIVATED gives activated true and minimized
                // false.
                handle->pending.activated = false;
                handle->pending.minimized = false;
                const auto* state = static_cast<const uint32_t*>(states->data);
                // states->size counts bytes, so dividing by four gives the number of entries.
                for (std::size_t at = 0; at < states->size / sizeof(uint32_t); ++at) {
                    if (state[at] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) {
                        handle->pending.activated = true;
                    } else if (state[at] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED) {
                        handle->pending.minimized = true;
                    }
                }
            },
        // A title changes often (a terminal's, a tab's clock): a done mark after one alone
        // changes nothing that is kept, so nobody is told.
        .done =
            [](void* data, zwlr_foreign_toplevel_handle_v1*) {
                auto* handle = static_cast<Handle*>(data);
                // The first done is always recorded, even when every field still holds its
                // default.
                if (handle->done && handle->current == handle->pending) {
                    return;
                }
                handle->current = handle->pending;
                handle->done = true;
                handle->connection->changed = true;
            },
        .closed =
            [](void* data, zwlr_foreign_toplevel_handle_v1* proxy) {
                auto* handle = static_cast<Handle*>(data);
                Connection* connection = handle->connection;
                // A handle that never reached done was never reported, so its closing changes
                // nothing that was told.
                connection->changed = connection->changed || handle->done;
                zwlr_foreign_toplevel_handle_v1_destroy(proxy);
                // This frees the Handle that data points to; nothing after this uses it.
                std::erase_if(connection->handles, [handle](const std::unique_ptr<Handle>& each) {
                    return each.get() == handle;
                });
            },
        .parent = &ignoreParent,
    };
    auto* self = static_cast<Connection*>(data);
    // New handles start with done false, and are appended, so the vector stays in the order they
    // were announced.
    self->handles.push_back(std::make_unique<Handle>(Handle{self, proxy, {}, {}}));
    zwlr_foreign_toplevel_handle_v1_add_listener(proxy, &handleListener,
                                                 self->handles.back().get());
}

void WlrToplevels::Connection::finished(void* data, zwlr_foreign_toplevel_manager_v1* manager)
{
    auto* self = static_cast<Connection*>(data);
    // The compositor sends nothing more on the manager. Handles that are already known stay until
    // they close or the connection goes.
    zwlr_foreign_toplevel_manager_v1_destroy(manager);
    self->manager = nullptr;
}

void WlrToplevels::Connection::requestDone(void* data, wl_callback*, uint32_t)
{
    const auto* request = static_cast<const Request*>(data);
    // Some compositors (sway) ignore the request. They send a toplevel's new state while they
    // handle it, before the answer to the round trip (its done mark may come later), so what
    // the toplevels say then tells whether it worked.
    const std::vector<Handle*> after = request->connection->handlesOf(request->appID);
    // Worked only if at least one done handle carries the id and each of them now has the asked
    // state. For example, with two windows and only one minimised, the request fails.
    const bool minimized = request->minimized;
    const bool worked =
        !after.empty() && std::all_of(after.begin(), after.end(), [minimized](Handle* handle) {
            return handle->pending.minimized == minimized;
        });
    request->connection->owner->answered(request->id, worked);
}

std::vector<WlrToplevels::Handle*> WlrToplevels::Connection::handlesOf(const QString& appID) const
{
    // The result keeps the handles' order, which is the order in which they were announced.
    std::vector<Handle*> found;
    for (const std::unique_ptr<Handle>& handle : handles) {
        if (handle->done && handle->current.appID == appID) {
            found.push_back(handle.get());
        }
    }
    return found;
}

WlrToplevels::Offer WlrToplevels::probe(const QByteArray& display, std::chrono::milliseconds wait)
{
    // A separate, short-lived connection, always disconnected before probe() returns.
    wl_display* connection = connectWithoutWaiting(display);
    if (connection == nullptr) {
        return Offer::notOffered;
    }
    struct Seen {
        bool manager = false;
        bool answered = false;
    } seen;
    // The listeners are static but their data, seen, lives on the stack; this holds because the
    // proxies are destroyed before returning.
    static const wl_registry_listener listener{
        [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
            if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0) {
                static_cast<Seen*>(data)->manager = true;
            }
        },
        [](void*, wl_registry*, uint32_t) {}};
    static const wl_callback_listener answer{
        [](void* data, wl_callback*, uint32_t) { static_cast<Seen*>(data)->answered = true; }};
    wl_registry* registry = wl_display_get_registry(connection);
    wl_registry_add_listener(registry, &listener, &seen);
    wl_callback* sync = wl_display_sync(connection);
    wl_callback_add_listener(sync, &answer, &seen);

    // libwayland's own round trip waits for ever; this one until the deadline.
    const QDeadlineTimer deadline(wait);
    const int fd = wl_display_get_fd(connection);
    while (!seen.answered) {
        // prepare_read fails while events are still queued; those are dispatched first, and the
        // loop tries again.
        if (wl_display_prepare_read(connection) != 0) {
            if (wl_display_dispatch_pending(connection) < 0) {
                break;
            }
            continue;
        }
        // EAGAIN only means that part of the request stays unsent, so the loop still waits to
        // read.
        if (wl_display_flush(connection) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(connection);
            break;
        }
        const qint64 left = deadline.remainingTime();
        pollfd ready{fd, POLLIN, 0};
        // Once the deadline has passed, poll is skipped and polled is 0, which ends the loop.
        const int polled = left > 0 ? ::poll(&ready, 1, static_cast<int>(left)) : 0;
        // An interrupted poll is retried with whatever time remains.
        if (polled < 0 && errno == EINTR) {
            wl_display_cancel_read(connection);
            continue;
        }
        if (polled <= 0) {
            wl_display_cancel_read(connection);
            break;
        }
        if (wl_display_read_events(connection) < 0 || wl_display_dispatch_pending(connection) < 0) {
            break;
        }
    }
    wl_callback_destroy(sync);
    wl_registry_destroy(registry);
    wl_display_disconnect(connection);
    // Even when the manager was seen, a missing sync answer reports noAnswer.
    if (!seen.answered) {
        return Offer::noAnswer;
    }
    return seen.manager ? Offer::offered : Offer::notOffered;
}

WlrToplevels::WlrToplevels(QByteArray display, std::chrono::milliseconds answerWait,
                           QObject* parent)
    : QObject(parent)
    , m_display(std::move(display))
    , m_answerWait(answerWait)
{
}

WlrToplevels::~WlrToplevels() = default;

void WlrToplevels::setOpen(bool open)
{
    // Opening replaces a missing or broken connection. If connecting fails, the object stays
    // closed and isOpen() is false.
    if (open && (!m_connection || m_connection->broken)) {
        m_connection.reset();
        wl_display* display = connectWithoutWaiting(m_display);
        if (display == nullptr) {
            return;
        }
        m_connection = std::make_unique<Connection>(this, display);
        connect(m_connection->reader, &QSocketNotifier::activated, this, &WlrToplevels::readEvents);
        connect(m_connection->writer, &QSocketNotifier::activated, this, &WlrToplevels::flush);
        m_connection->start();
        // Sends get_registry and the first sync; any part the socket does not take turns the
        // writer on.
        flush();
        return;
    }
    // Closing tells each pending request false through a queued call, so no done callback runs
    // inside setOpen.
    if (!open && m_connection) {
        const bool wasReady = ready();
        for (const std::unique_ptr<Request>& request : m_connection->requests) {
            QMetaObject::invokeMethod(
                this, [done = request->done] { done(false); }, Qt::QueuedConnection);
        }
        m_connection.reset();
        // Listeners are told only if they were getting toplevels; from now on toplevels() is
        // empty.
        if (wasReady) {
            emit changed();
        }
    }
}

bool WlrToplevels::isOpen() const
{
    return m_connection && !m_connection->broken;
}

bool WlrToplevels::ready() const
{
    return isOpen() && m_connection->stage == Connection::Stage::ready;
}

void WlrToplevels::readEvents()
{
    // A raw pointer, checked for broken after each step that can dispatch events.
    Connection* connection = m_connection.get();
    if (connection == nullptr || connection->broken) {
        return;
    }
    wl_display* display = connection->display;
    // The usual way to read a connection from another event loop: queued events first, then
    // what the socket holds, without blocking.
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0) {
            broke();
            return;
        }
    }
    // get_error catches a protocol error, and handshakeDone may have set broken while dispatching.
    if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0 ||
        wl_display_get_error(display) != 0 || connection->broken) {
        broke();
        return;
    }
    // Answers may have asked for more (the second half of the handshake).
    flush();
    if (connection->broken) {
        return;
    }
    // Changes made before the ready stage are folded into the first report.
    if (connection->changed && connection->stage == Connection::Stage::ready) {
        connection->changed = false;
        // Whoever is told may close the connection: nothing of it is touched after this.
        emit changed();
    }
}

void WlrToplevels::flush()
{
    Connection* connection = m_connection.get();
    if (connection == nullptr || connection->broken) {
        return;
    }
    // Everything was sent, so the write notifier is turned off; otherwise it would fire for as
    // long as the socket is writable.
    if (wl_display_flush(connection->display) >= 0) {
        connection->writer->setEnabled(false);
        return;
    }
    if (errno == EAGAIN) {
        // The socket is full: the rest goes once the compositor has read some.
        connection->writer->setEnabled(true);
        return;
    }
    broke();
}

void WlrToplevels::broke()
{
    // The compositor went away or refused us: nothing more will come on this connection. It is
    // closed later, as this may run inside one of its notifiers' signals.
    const bool wasReady = ready();
    // From here on, readEvents() and flush() return at once for this connection.
    m_connection->broken = true;
    m_connection->reader->setEnabled(false);
    m_connection->writer->setEnabled(false);
    QMetaObject::invokeMethod(
        this,
        [this, broken = m_connection.get()] {
            // Only the connection that broke is closed; one opened after it is left alone.
            if (m_connection.get() == broken) {
                setOpen(false);
            }
        },
        Qt::QueuedConnection);
    if (wasReady) {
        emit changed();
    }
}

QList<WlrToplevels::Toplevel> WlrToplevels::toplevels() const
{
    QList<Toplevel> toplevels;
    // Until the second round trip has been answered, the list is empty, so a partial list is never
    // shown.
    if (!ready()) {
        return toplevels;
    }
    for (const std::unique_ptr<Handle>& handle : m_connection->handles) {
        if (handle->done) {
            toplevels << handle->current;
        }
    }
    return toplevels;
}

void WlrToplevels::setMinimized(const QString& appID, bool minimized,
                                std::function<void(bool)> done)
{
    const std::vector<Handle*> handles =
        ready() ? m_connection->handlesOf(appID) : std::vector<Handle*>();
    if (handles.empty()) {
        // Queued, so that done never runs before setMinimized() returns.
        QMetaObject::invokeMethod(
            this, [done = std::move(done)] { done(false); }, Qt::QueuedConnection);
        return;
    }
    for (Handle* handle : handles) {
        if (minimized) {
            zwlr_foreign_toplevel_handle_v1_set_minimized(handle->proxy);
        } else {
            zwlr_foreign_toplevel_handle_v1_unset_minimized(handle->proxy);
        }
    }
    static const wl_callback_listener requestListener{&Connection::requestDone};
    // Ids start at 1 and are never reused, so a late timeout cannot match a newer request.
    const quint64 id = ++m_lastRequest;
    // The sync goes after the set or unset requests, and the compositor answers in order, so its
    // reply comes after it has handled them.
    auto request = std::make_unique<Request>(Request{m_connection.get(), id,
                                                     wl_display_sync(m_connection->display), appID,
                                                     minimized, std::move(done)});
    wl_callback_add_listener(request->callback, &requestListener, request.get());
    m_connection->requests.push_back(std::move(request));
    flush();
    // A compositor that stalls gets this long; its answer after that is dropped.
    QTimer::singleShot(m_answerWait, this, [this, id] { answered(id, std::nullopt); });
}

void WlrToplevels::answered(quint64 id, std::optional<bool> result)
{
    if (!m_connection) {
        return;
    }
    std::vector<std::unique_ptr<Request>>& requests = m_connection->requests;
    const auto request =
        std::find_if(requests.begin(), requests.end(),
                     [id](const std::unique_ptr<Request>& each) { return each->id == id; });
    if (request == requests.end()) {
        return;
    }
    // Destroying the callback here means requestDone cannot fire after a timeout.
    wl_callback_destroy((*request)->callback);
    // done is moved into a queued call that runs after the request has been erased; a missing
    // result counts as false.
    QMetaObject::invokeMethod(
        this,
        [done = std::move((*request)->done), worked = result.value_or(false)] { done(worked); },
        Qt::QueuedConnection);
    requests.erase(request);
}

bool WlrToplevels::activate(const QString& appID)
{
    const std::vector<Handle*> handles =
        ready() ? m_connection->handlesOf(appID) : std::vector<Handle*>();
    // The activate request names a seat, so without a bound seat nothing is sent.
    if (handles.empty() || m_connection->seat == nullptr) {
        return false;
    }
    for (Handle* handle : handles) {
        // Minimised windows are restored first.
        if (handle->current.minimized) {
            zwlr_foreign_toplevel_handle_v1_unset_minimized(handle->proxy);
        }
    }
    // The most recently announced done handle carrying the id is the one activated.
    zwlr_foreign_toplevel_handle_v1_activate(handles.back()->proxy, m_connection->seat);
    flush();
    return true;
}

} // namespace pendril
