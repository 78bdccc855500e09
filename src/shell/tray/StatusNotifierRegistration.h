#pragma once

#include "platform/Scheduler.h"

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QDBusServiceWatcher;

namespace pendril {

// Keeps a tray item known to the desktop's tray under the StatusNotifierItem protocol: registers
// the item with org.kde.StatusNotifierWatcher, and again with every new owner of that name (a
// panel that restarts, or one that takes over from another, knows no item). A watcher's yes to
// the registration is not the host's: hosts read the item after it and drop what they find
// wanting, so the item counts as shown only when the watcher, a few seconds on, lists it with a
// host registered (or a host passed on a click meanwhile), and as refused otherwise; the list is
// looked at again later, and whenever the watcher announces a change. The Ayatana indicator
// service lists every item whether or not a panel runs: there the item counts as shown while a
// panel has read its menu, which a panel does when it puts the item up. Also tells whether the
// host shows the Ayatana label beside the icon. A reply of an unexpected shape counts as a
// refusal.
class StatusNotifierRegistration : public QObject {
    Q_OBJECT

public:
    static inline const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
    static inline const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
    // The Ayatana indicator service, which runs the watcher for the indicator panels.
    static inline const QString ayatanaService =
        QStringLiteral("org.ayatana.indicator.application");

    enum class State {
        // No watcher on the bus.
        noWatcher,
        // Registered; the tray is still reading the item.
        waiting,
        // Listed by a watcher with a host.
        shown,
        // Not listed once read, dropped later, or the registration failed.
        refused,
    };

    // How long hosts get to read a new item before the watcher's list counts: some list an item
    // at once and drop it when they have read it, without a word.
    static constexpr double confirmSeconds = 5;
    // When the list is read again, in seconds after that: a host busy starting with the session
    // may take longer either way, and the Ayatana service announces nothing.
    static constexpr double lateChecks[] = {10, 30, 90};
    // A host that dropped the item while reading it (GNOME's extension does, now and then) reads
    // it again only when it registers again: this long after, and this many times a watcher.
    static constexpr double retrySeconds = 20;
    static constexpr int retries = 3;

    // Registers on the next turn of the event loop when a watcher is on the bus (hostFound
    // comes first). `itemPath` is where the item's object is on the bus's connection; the item
    // registers by it.
    StatusNotifierRegistration(const QDBusConnection& bus, QString itemPath, Scheduler& scheduler,
                               QObject* parent = nullptr);

    State state() const { return m_state; }

    // Whether the watcher has a host registered, as it last said: false without a watcher, none
    // while it has not answered.
    std::optional<bool> hostRegistered() const { return m_hostRegistered; }

    // A panel (or any host) read the item's menu over the connection of that unique bus name;
    // it counts as showing the item for as long as it stays on the bus.
    void menuReadBy(const QString& connection);
    // A host passed on a click on the item, so it shows the item. While the tray is still
    // reading the item that settles it: a user may click in the first seconds after the start,
    // before the watcher's list counts. A later look at the list still decides.
    void clickedByHost();

    // Run once a watcher is found, after hostFound and before the item registers with it: the
    // registration waits until `ready` is called (on the main thread), so that what the host
    // reads first is complete. None: it registers at once.
    std::function<void(std::function<void()> ready)> prepareForHost;

    // Whether a host run by the named process (as the kernel names it, 15 characters at most)
    // is one of the indicator hosts, which draw the label, show the item's menu on a click and
    // drop an item without one. Only the hosts known to: elsewhere the clock goes into the
    // tooltip beside the dial, and a click asks the program rather than opening a menu.
    static bool showsLabels(const QString& processName);
    // Whether a host run by the named process reads the whole item again (pictures and all) at
    // any of its signals: XFCE's panel plugins, which run in processes named after them
    // ("panel-6-systray", "panel-3-sntray") or inside the panel, and Plasma's tray, whose
    // watcher kded runs.
    static bool readsWholeItem(const QString& processName);
    // Whether a host run by the named process reads the whole item again, label included, at
    // the icon's signal (the Ayatana indicator service): there a new label rides with a new
    // icon, and the pair costs one signal.
    static bool readsLabelWithIcon(const QString& processName);
    // Whether the watcher's list names the item, in any of the forms watchers write it (the bus
    // name, or the bus name or unique name followed by the object path).
    static bool lists(const QStringList& items, const QStringList& itemNames);

    // Whether a host run by the named process shows a named icon from the item's folder without
    // recolouring it for its panel (LXQt, waybar), or in the desktop scheme's colour whatever
    // its panel's (Plasma: dark on a dark panel under a light scheme), or does not find it at all
    // (MATE's notification area, as its applet or inside the panel). Such a host gets pictures
    // only, which read on any panel.
    static bool wantsPictures(const QString& processName);

    // Whether a host run by the named process recolours a symbolic icon with the desktop
    // theme's text colour, whatever its panel's colour (XFCE's panel and plugins).
    static bool recoloursWithTheme(const QString& processName);

    bool hostShowsLabels() const { return m_hostShowsLabels; }
    bool hostRecoloursWithTheme() const { return m_hostRecoloursWithTheme; }
    bool hostWantsPictures() const { return m_hostWantsPictures; }
    bool hostReadsWholeItem() const { return m_hostReadsWholeItem; }
    bool hostReadsLabelWithIcon() const { return m_hostReadsLabelWithIcon; }
    // The process that runs the watcher now; empty without one.
    const QString& hostProcess() const { return m_hostProcess; }

signals:
    // A watcher was found and the item is about to be registered with it: what the item shows
    // its host is settled now, before the host first reads it.
    void hostFound();
    void stateChanged();

private slots:
    void check();
    void itemUnregistered(const QString& item);

private:
    void ownerChanged(const QString& newOwner);
    void registerItem();
    void sendRegistration(quint64 round);
    void checkAyatanaApplications(quint64 round);
    // `shown`: a host shows the item; `host`: a host is there to ask again when not listed.
    void decide(bool listed, bool shown, bool host);
    void refusedReply(const QString& what);
    void setState(State state);
    void cancelWaits();
    QString watcherProcessName() const;

    QDBusConnection m_bus;
    QString m_itemPath;
    Scheduler& m_scheduler;
    QDBusServiceWatcher* m_watcher = nullptr;
    State m_state = State::noWatcher;
    // Counts registrations, so that the replies of an earlier one are ignored.
    quint64 m_round = 0;
    bool m_deadlinePassed = false;
    int m_retriesLeft = retries;
    bool m_retryPending = false;
    QList<Scheduler::Token> m_waits;
    QString m_hostProcess;
    bool m_hostShowsLabels = false;
    bool m_hostReadsWholeItem = false;
    bool m_hostReadsLabelWithIcon = false;
    bool m_hostWantsPictures = false;
    bool m_hostRecoloursWithTheme = false;
    // The watcher is the Ayatana service's.
    bool m_ayatana = false;
    std::optional<bool> m_hostRegistered;
    // The connections that read the menu and are still on the bus.
    QSet<QString> m_menuReaders;
    QDBusServiceWatcher* m_readerWatcher = nullptr;
    // The replies of a wrong shape logged so far (each once).
    QSet<QString> m_loggedReplies;
};

} // namespace pendril
