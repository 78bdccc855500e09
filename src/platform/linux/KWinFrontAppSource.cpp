/*
 * Follows the front app on a KWin desktop by running a watcher script inside KWin that calls back
 * an object exported on this bus. Added and removed windows keep a map plus a first-seen order,
 * which runningApps walks. Activations become RunningApp values, emitted only when the app differs
 * from the last one. When KWin's bus owner changes, both window lists are emptied and the script
 * is run again.
 */
#include "KWinFrontAppSource.h"

#include "KWinRunningApp.h"
#include "ProcessFacts.h"

#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QSet>

namespace pendril {

KWinFrontAppSource::KWinFrontAppSource(QDBusConnection bus, AppCatalog& catalog, qint64 ownPid,
                                       QObject* parent)
    : FrontAppSource(parent)
    , m_bus(std::move(bus))
    , m_catalog(catalog)
    , m_matcher(catalog)
    , m_ownPid(ownPid)
    , m_scripting(std::make_shared<KWinScripting>(
          m_bus, KWinScripts::CallbackTarget{m_bus.baseService(), KWinScriptCallbacks::path,
                                             KWinScriptCallbacks::interface}))
    , m_callbacks(new KWinScriptCallbacks(this))
    , m_kwinWatcher(new QDBusServiceWatcher(KWinScripting::service, m_bus,
                                            QDBusServiceWatcher::WatchForOwnerChange, this))
{
    // Without a unique bus name for the script to call back, or when the object can't be exported,
    // nothing is connected and the source stays unavailable.
    if (!KWinScripts::isUniqueName(m_bus.baseService()) ||
        !m_bus.registerObject(KWinScriptCallbacks::path, m_callbacks,
                              QDBusConnection::ExportScriptableSlots)) {
        return;
    }
    connect(m_callbacks, &KWinScriptCallbacks::added, this, [this](const KWinWindow& window) {
        // A window reported again keeps its first place in the order and only has its facts
        // replaced.
        if (!m_windows.contains(window.id)) {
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
    // When KWin is not on the bus yet, the owner watcher runs the script once KWin appears.
    const QString owner = m_bus.interface()->serviceOwner(KWinScripting::service).value();
    if (owner.isEmpty()) {
        return;
    }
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
        // This only says whether the script could be written and sent; KWin answers the load
        // later.
        m_available = m_scripting->run(scriptName, KWinScripts::watcher(m_scripting->target()));
    }
}

void KWinFrontAppSource::activated(const KWinWindow& window)
{
    // Reports with no window id, or with nothing to name the app by (no pid, desktop file or
    // window class), are ignored, as are this process's own windows.
    if (window.id.isEmpty() ||
        (window.processID == 0 && window.desktopFile.isEmpty() && window.windowClass.isEmpty())) {
        return;
    }
    if (window.processID == m_ownPid) {
        return;
    }
    RunningAppPtr app = appOf(window);
    // A signal goes out only when sameApp says the new app differs from the current front one.
    if (!sameApp(app, m_front)) {
        m_front = std::move(app);
        emit appActivated(m_front);
    }
}

std::optional<QString> KWinFrontAppSource::appIDOf(const KWinWindow& window) const
{
    // Desktop file first, then the process, then the window class; the first match wins.
    if (std::optional<QString> id = m_matcher.byDesktopID(window.desktopFile)) {
        return id;
    }
    if (std::optional<QString> id = m_matcher.byProcess(window.processID)) {
        return id;
    }
    return m_matcher.byWindowClass(window.windowClass);
}

RunningAppPtr KWinFrontAppSource::appOf(const KWinWindow& window) const
{
    std::optional<QString> id = appIDOf(window);
    std::optional<QString> name = id ? m_catalog.displayName(*id) : std::nullopt;
    // For example, an unmatched window of pid 4242 gets the id "pid.4242", and its name, if any,
    // comes from the window class.
    if (!id && window.processID > 0) {
        id = QStringLiteral("pid.") + QString::number(window.processID);
    }
    // Without a pid (an X11 app that sets no _NET_WM_PID), what KWin calls the app is the only
    // thing that tells two such apps apart, as a wlroots compositor's app id does.
    if (!id) {
        for (const QString& named : {window.desktopFile, window.windowClass}) {
            if (AppCatalog::isPlainID(named)) {
                id = named;
                break;
            }
        }
    }
    if (!name && !window.windowClass.isEmpty()) {
        name = window.windowClass;
    }
    return std::make_shared<KWinRunningApp>(m_scripting, window.processID,
                                            ProcessFacts::startTime(window.processID), id, name);
}

QList<RunningAppPtr> KWinFrontAppSource::runningApps()
{
    QList<RunningAppPtr> apps;
    QSet<qint64> seen;
    // Windows are walked in first-seen order, so each pid is listed once, for its first window,
    // and only when it matches a catalogue id.
    for (const QString& windowID : std::as_const(m_windowOrder)) {
        const KWinWindow& window = m_windows[windowID];
        if (window.processID <= 0 || window.processID == m_ownPid ||
            seen.contains(window.processID)) {
            continue;
        }
        seen.insert(window.processID);
        // An app known only by its pid could not be found again once it quits.
        if (appIDOf(window)) {
            apps << appOf(window);
        }
    }
    return apps;
}

} // namespace pendril
