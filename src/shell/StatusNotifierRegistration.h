#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class QDBusServiceWatcher;

namespace pendril {

// Keeps a tray item known to the desktop's tray under the StatusNotifierItem protocol: registers
// the item's bus name with org.kde.StatusNotifierWatcher, and again whenever the watcher's owner
// changes (a panel that restarts forgets every item). Also tells whether the host shows the
// Ayatana label beside the icon.
class StatusNotifierRegistration : public QObject {
    Q_OBJECT

public:
    static inline const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
    static inline const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");

    // Registers at once when a watcher is on the bus.
    StatusNotifierRegistration(const QDBusConnection& bus, QString itemService,
                               QObject* parent = nullptr);

    // Whether a watcher with a registered host is on the bus: a tray that shows such items.
    static bool trayOnBus(const QDBusConnection& bus);
    // Whether a host run by the named process shows the label: Plasma's watcher (kded) and shell
    // ignore it.
    static bool showsLabels(const QString& processName);
    // Whether a host run by the named process shows an item that has a label property at all,
    // even an empty one, as its label alone, never its icon: MATE's notification area (its
    // applet, or the panel where the applet runs inside it). Such a host gets no label.
    static bool labelHidesIcon(const QString& processName);
    // Whether a host run by the named process shows a named icon from the item's folder without
    // recolouring it for its panel (LXQt), or does not find it at all (MATE's notification
    // area). Such a host gets pictures only, which read on any panel.
    static bool wantsPictures(const QString& processName);

    bool hostShowsLabels() const { return m_hostShowsLabels; }
    bool hostHidesIconBesideLabel() const { return m_labelHidesIcon; }
    bool hostWantsPictures() const { return m_wantsPictures; }

signals:
    // A watcher was found and the item is about to be registered with it: what the item shows
    // its host is settled now, before the host first reads it.
    void hostFound();
    // The watcher took the item; the host may differ from the last one.
    void registered();

private:
    void registerItem();
    QString watcherProcessName() const;

    QDBusConnection m_bus;
    QString m_itemService;
    QDBusServiceWatcher* m_watcher = nullptr;
    bool m_hostShowsLabels = true;
    bool m_labelHidesIcon = false;
    bool m_wantsPictures = false;
};

} // namespace pendril
