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

    bool hostShowsLabels() const { return m_hostShowsLabels; }

signals:
    // The watcher took the item; the host may differ from the last one.
    void registered();

private:
    void registerItem();
    QString watcherProcessName() const;

    QDBusConnection m_bus;
    QString m_itemService;
    QDBusServiceWatcher* m_watcher = nullptr;
    bool m_hostShowsLabels = true;
};

} // namespace pendril
