#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QSocketNotifier;
struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

namespace pendril {

// The toplevel windows of a wlroots compositor (its foreign-toplevel protocol), over a Wayland
// connection of our own, so it works however this program shows its own windows. A toplevel's
// state counts once the compositor marked it done: between two done marks a switch of the focus
// would otherwise show a moment with no window active.
class WlrToplevels : public QObject {
    Q_OBJECT

public:
    struct Toplevel {
        // The compositor's app id (an XWayland window's X11 class), as sent: untrusted text.
        QString appID;
        bool activated = false;
        bool minimized = false;
    };

    // None when no compositor answers at `display` (empty: the session's) or it does not offer
    // the protocol.
    static std::shared_ptr<WlrToplevels> connect(const QByteArray& display = {});
    ~WlrToplevels() override;
    WlrToplevels(const WlrToplevels&) = delete;
    WlrToplevels& operator=(const WlrToplevels&) = delete;

    // The toplevels as last marked done, in the order they appeared.
    QList<Toplevel> toplevels() const;

    // Asks the compositor to minimise or restore every toplevel with this app id, and waits for
    // its answer (a round trip on our own connection); false when the connection is gone, no
    // toplevel has the id, or the compositor did not do it.
    bool setMinimized(const QString& appID, bool minimized);
    // Asks it to restore and focus the newest toplevel with this app id; false as above, or when
    // the compositor offers no seat to focus it on.
    bool activate(const QString& appID);

    struct Handle;

signals:
    // Events were read that changed what toplevels() gives: once per batch.
    void changed();

private:
    explicit WlrToplevels(wl_display* display);
    bool bindGlobals();
    void readEvents();
    // The handles of the toplevels with this app id, oldest first.
    std::vector<Handle*> handlesOf(const QString& appID) const;
    bool usable() const;

    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t version);
    static void globalRemove(void* data, wl_registry* registry, uint32_t name);
    static void toplevel(void* data, zwlr_foreign_toplevel_manager_v1* manager,
                         zwlr_foreign_toplevel_handle_v1* handle);
    static void finished(void* data, zwlr_foreign_toplevel_manager_v1* manager);

    wl_display* m_display;
    wl_registry* m_registry = nullptr;
    zwlr_foreign_toplevel_manager_v1* m_manager = nullptr;
    wl_seat* m_seat = nullptr;
    std::vector<std::unique_ptr<Handle>> m_handles;
    QSocketNotifier* m_notifier = nullptr;
    bool m_changed = false;
    bool m_broken = false;
};

} // namespace pendril
