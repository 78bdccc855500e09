#include "WlrToplevels.h"

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cstring>
#include <wayland-client.h>

namespace pendril {

// One toplevel: what the compositor has sent since its last done, and what it marked done.
struct WlrToplevels::Handle {
    WlrToplevels* owner;
    zwlr_foreign_toplevel_handle_v1* proxy;
    Toplevel pending;
    Toplevel current;
    bool done = false;
};

namespace {

// The newest version whose events this code knows.
constexpr uint32_t managerVersion = 3;

void ignoreText(void*, zwlr_foreign_toplevel_handle_v1*, const char*) {}
void ignoreOutput(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
void ignoreParent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

} // namespace

WlrToplevels::WlrToplevels(wl_display* display)
    : m_display(display)
{
}

std::shared_ptr<WlrToplevels> WlrToplevels::connect(const QByteArray& display)
{
    wl_display* connection = wl_display_connect(display.isEmpty() ? nullptr : display.constData());
    if (connection == nullptr) {
        return nullptr;
    }
    std::shared_ptr<WlrToplevels> toplevels(new WlrToplevels(connection));
    if (!toplevels->bindGlobals()) {
        return nullptr;
    }
    return toplevels;
}

WlrToplevels::~WlrToplevels()
{
    delete m_notifier;
    for (const std::unique_ptr<Handle>& handle : m_handles) {
        zwlr_foreign_toplevel_handle_v1_destroy(handle->proxy);
    }
    if (m_manager != nullptr) {
        zwlr_foreign_toplevel_manager_v1_destroy(m_manager);
    }
    if (m_seat != nullptr) {
        wl_seat_destroy(m_seat);
    }
    if (m_registry != nullptr) {
        wl_registry_destroy(m_registry);
    }
    wl_display_disconnect(m_display);
}

bool WlrToplevels::bindGlobals()
{
    static const wl_registry_listener registryListener{&WlrToplevels::global,
                                                       &WlrToplevels::globalRemove};
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &registryListener, this);
    // The globals, then (once the manager is bound) the toplevels open now with their state.
    if (wl_display_roundtrip(m_display) < 0 || m_manager == nullptr ||
        wl_display_roundtrip(m_display) < 0) {
        return false;
    }
    m_changed = false;
    m_notifier = new QSocketNotifier(wl_display_get_fd(m_display), QSocketNotifier::Read);
    QObject::connect(m_notifier, &QSocketNotifier::activated, this, &WlrToplevels::readEvents);
    return true;
}

void WlrToplevels::global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                          uint32_t version)
{
    auto* self = static_cast<WlrToplevels*>(data);
    if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0 &&
        self->m_manager == nullptr) {
        static const zwlr_foreign_toplevel_manager_v1_listener managerListener{
            &WlrToplevels::toplevel, &WlrToplevels::finished};
        self->m_manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface,
                             std::min(version, managerVersion)));
        zwlr_foreign_toplevel_manager_v1_add_listener(self->m_manager, &managerListener, self);
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && self->m_seat == nullptr) {
        // Only to name the seat a toplevel is focused on; its events are not needed.
        self->m_seat =
            static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    }
}

void WlrToplevels::globalRemove(void*, wl_registry*, uint32_t) {}

void WlrToplevels::toplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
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
                handle->pending.activated = false;
                handle->pending.minimized = false;
                const auto* state = static_cast<const uint32_t*>(states->data);
                for (std::size_t at = 0; at < states->size / sizeof(uint32_t); ++at) {
                    if (state[at] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) {
                        handle->pending.activated = true;
                    } else if (state[at] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED) {
                        handle->pending.minimized = true;
                    }
                }
            },
        .done =
            [](void* data, zwlr_foreign_toplevel_handle_v1*) {
                auto* handle = static_cast<Handle*>(data);
                handle->current = handle->pending;
                handle->done = true;
                handle->owner->m_changed = true;
            },
        .closed =
            [](void* data, zwlr_foreign_toplevel_handle_v1* proxy) {
                auto* handle = static_cast<Handle*>(data);
                WlrToplevels* owner = handle->owner;
                zwlr_foreign_toplevel_handle_v1_destroy(proxy);
                std::erase_if(owner->m_handles, [handle](const std::unique_ptr<Handle>& each) {
                    return each.get() == handle;
                });
                owner->m_changed = true;
            },
        .parent = &ignoreParent,
    };
    auto* self = static_cast<WlrToplevels*>(data);
    self->m_handles.push_back(std::make_unique<Handle>(Handle{self, proxy, {}, {}}));
    zwlr_foreign_toplevel_handle_v1_add_listener(proxy, &handleListener,
                                                 self->m_handles.back().get());
}

void WlrToplevels::finished(void* data, zwlr_foreign_toplevel_manager_v1* manager)
{
    auto* self = static_cast<WlrToplevels*>(data);
    zwlr_foreign_toplevel_manager_v1_destroy(manager);
    self->m_manager = nullptr;
}

void WlrToplevels::readEvents()
{
    // The usual way to read a connection from another event loop: queued events first, then
    // what the socket holds, without blocking.
    while (wl_display_prepare_read(m_display) != 0) {
        wl_display_dispatch_pending(m_display);
    }
    const bool read = wl_display_read_events(m_display) == 0;
    if (!read || wl_display_dispatch_pending(m_display) < 0 ||
        wl_display_get_error(m_display) != 0) {
        // The compositor went away: nothing more will come.
        m_broken = true;
        m_notifier->setEnabled(false);
    } else {
        wl_display_flush(m_display);
    }
    if (m_changed) {
        m_changed = false;
        emit changed();
    }
}

QList<WlrToplevels::Toplevel> WlrToplevels::toplevels() const
{
    QList<Toplevel> toplevels;
    for (const std::unique_ptr<Handle>& handle : m_handles) {
        if (handle->done) {
            toplevels << handle->current;
        }
    }
    return toplevels;
}

bool WlrToplevels::usable() const
{
    return !m_broken && wl_display_get_error(m_display) == 0;
}

std::vector<WlrToplevels::Handle*> WlrToplevels::handlesOf(const QString& appID) const
{
    std::vector<Handle*> handles;
    for (const std::unique_ptr<Handle>& handle : m_handles) {
        if (handle->done && handle->current.appID == appID) {
            handles.push_back(handle.get());
        }
    }
    return handles;
}

bool WlrToplevels::setMinimized(const QString& appID, bool minimized)
{
    const std::vector<Handle*> handles = handlesOf(appID);
    if (!usable() || handles.empty()) {
        return false;
    }
    for (Handle* handle : handles) {
        if (minimized) {
            zwlr_foreign_toplevel_handle_v1_set_minimized(handle->proxy);
        } else {
            zwlr_foreign_toplevel_handle_v1_unset_minimized(handle->proxy);
        }
    }
    // Some compositors (sway) ignore the request. They send a toplevel's new state while they
    // handle it, before the answer to a round trip (its done mark may come later), so what the
    // toplevels say after one tells whether it worked.
    if (wl_display_roundtrip(m_display) < 0) {
        m_broken = true;
        m_notifier->setEnabled(false);
        return false;
    }
    if (m_changed) {
        // Told later, so that whoever asked is not called back inside its own request.
        m_changed = false;
        QMetaObject::invokeMethod(this, &WlrToplevels::changed, Qt::QueuedConnection);
    }
    const std::vector<Handle*> after = handlesOf(appID);
    return !after.empty() && std::all_of(after.begin(), after.end(), [minimized](Handle* handle) {
        return handle->pending.minimized == minimized;
    });
}

bool WlrToplevels::activate(const QString& appID)
{
    const std::vector<Handle*> handles = handlesOf(appID);
    if (!usable() || handles.empty() || m_seat == nullptr) {
        return false;
    }
    for (Handle* handle : handles) {
        if (handle->current.minimized) {
            zwlr_foreign_toplevel_handle_v1_unset_minimized(handle->proxy);
        }
    }
    zwlr_foreign_toplevel_handle_v1_activate(handles.back()->proxy, m_seat);
    wl_display_flush(m_display);
    return true;
}

} // namespace pendril
