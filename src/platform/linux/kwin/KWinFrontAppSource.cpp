/*
 * Follows the active window in a KWin session over D-Bus to tell which app is in front and which
 * apps are running. The constructor exports a callbacks object on the connection, then runs a
 * watcher script in KWin through KWinScripting. The script reports windows added, removed and
 * activated, and scripts finished, back through the callbacks' signals. m_windows and
 * m_windowOrder form the window table, emptied whenever KWin's bus owner changes. An activation is
 * turned into a running app through the catalog and emitted only when the app differs from the
 * current front one, while an activation of no window waits noneActiveWait before clearing the
 * front.
 */
#include "KWinFrontAppSource.h"

#include "KWinRunningApp.h"
#include "platform/linux/processes/ProcessFacts.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QSet>
#include <QTimer>

namespace pendril {

KWinFrontAppSource::KWinFrontAppSource(QDBusConnection bus, AppCatalog& catalog, qint64 ownPid,
                                       QObject* parent)
    : FrontAppSource(parent)
    , m_bus(std::move(bus))
    , m_naming(catalog)
    , m_ownPid(ownPid)
    , m_scripting(std::make_shared<KWinScripting>(
          m_bus, KWinScripts::CallbackTarget{m_bus.baseService(), KWinScriptCallbacks::path,
                                             KWinScriptCallbacks::interface}))
    , m_callbacks(new KWinScriptCallbacks(this))
    , m_kwinWatcher(new QDBusServiceWatcher(KWinScripting::service, m_bus,
                                            QDBusServiceWatcher::WatchForOwnerChange, this))
    , m_noneActive(new QTimer(this))
{
    m_noneActive->setSingleShot(true);
    m_noneActive->setInterval(noneActiveWait);
    connect(m_noneActive, &QTimer::timeout, this, [this] {
        if (m_front) {
            m_front.reset();
            emit frontCleared();
        }
    });
    // An early return leaves m_available false, so the destructor unregisters nothing, and no
    // window is ever reported.
    if (!KWinScripts::isUniqueName(m_bus.baseService()) ||
        !m_bus.registerObject(KWinScriptCallbacks::path, m_callbacks,
                              QDBusConnection::ExportScriptableSlots)) {
        return;
    }
    connect(m_callbacks, &KWinScriptCallbacks::added, this, [this](const KWinWindow& window) {
        if (!m_windows.contains(window.id)) {
            // A window keeps its first place in the order; a repeat add only updates its facts.
            m_windowOrder << window.id;
        }
        m_windows.insert(window.id, window);
    });
    connect(m_callbacks, &KWinScriptCallbacks::removed, this, [this](const QString& id) {
        m_windows.remove(id);
        m_windowOrder.removeOne(id);
    });
    connect(m_callbacks, &KWinScriptCallbacks::activated, this, &KWinFrontAppSource::activated);
    connect(m_callbacks, &KWinScriptCallbacks::finished, this,
            [this](const QString& name) { m_scripting->finished(name); });
    connect(m_kwinWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) { kwinChanged(owner); });
    const QString owner = m_bus.interface()->serviceOwner(KWinScripting::service).value();
    // With no KWin yet, the service watcher calls kwinChanged once one appears.
    if (owner.isEmpty()) {
        return;
    }
    // Set before kwinChanged, which replaces it with whether the script ran.
    m_available = true;
    kwinChanged(owner);
}

KWinFrontAppSource::~KWinFrontAppSource()
{
    if (m_available) {
        m_bus.unregisterObject(KWinScriptCallbacks::path);
    }
}

bool KWinFrontAppSource::kwinOnBus(const QDBusConnection& bus)
{
    return bus.isConnected() && bus.interface()->isServiceRegistered(KWinScripting::service);
}

void KWinFrontAppSource::kwinChanged(const QString& owner)
{
    // A new KWin knows nothing of the old one's script, and its windows are told anew.
    m_callbacks->setKWin(owner);
    m_windows.clear();
    m_windowOrder.clear();
    if (!owner.isEmpty()) {
        // An empty owner, KWin gone, leaves the table empty and m_available unchanged.
        m_available = m_scripting->run(scriptName, KWinScripts::watcher(m_scripting->target()));
    }
}

void KWinFrontAppSource::activated(const KWinWindow& window)
{
    if (window.id.isEmpty()) {
        // No app's window: the bare desktop, unless a window comes soon (KWin activates none
        // for a moment between two).
        m_noneActive->start();
        return;
    }
    m_noneActive->stop();
    if (window.processID == 0 && window.desktopFile.isEmpty() && window.windowClass.isEmpty()) {
        // A window with no clue at all cannot be named, and the front app stays as it was.
        return;
    }
    if (window.processID == m_ownPid) {
        // This process's own windows never become the front app; the previous one stays.
        return;
    }
    RunningAppPtr app = appOf(window);
    // Two windows of one app in a row emit appActivated only once.
    if (!sameApp(app, m_front)) {
        m_front = std::move(app);
        emit appActivated(m_front);
    }
}

AppClues KWinFrontAppSource::cluesOf(const KWinWindow& window)
{
    return AppClues{{window.desktopFile}, window.processID, {window.windowClass}};
}

RunningAppPtr KWinFrontAppSource::appOf(const KWinWindow& window) const
{
    const AppName name = m_naming.name(cluesOf(window));
    return std::make_shared<KWinRunningApp>(m_scripting, window.processID,
                                            ProcessFacts::startTime(window.processID), name.id,
                                            name.displayName, window.windowClass);
}

QList<RunningAppPtr> KWinFrontAppSource::runningApps()
{
    QList<RunningAppPtr> apps;
    QSet<qint64> seen;
    for (const QString& windowID : std::as_const(m_windowOrder)) {
        const KWinWindow& window = m_windows[windowID];
        // seen keeps one entry per process, from its window first in the order. For example, three
        // windows of pid 42 give one app.
        if (window.processID <= 0 || window.processID == m_ownPid ||
            seen.contains(window.processID)) {
            continue;
        }
        seen.insert(window.processID);
        // Only installed apps: another could not be offered by name.
        if (m_naming.installedApp(cluesOf(window))) {
            apps << appOf(window);
        }
    }
    return apps;
}

} // namespace pendril
