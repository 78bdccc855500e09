#include "WlrFrontAppSource.h"

#include "WlrRunningApp.h"

#include <QSet>

namespace pendril {

WlrFrontAppSource::WlrFrontAppSource(std::shared_ptr<WlrToplevels> toplevels, AppCatalog& catalog,
                                     QStringList ownAppIDs, QObject* parent)
    : FrontAppSource(parent)
    , m_toplevels(std::move(toplevels))
    , m_catalog(catalog)
    , m_naming(catalog)
    , m_ownAppIDs(std::move(ownAppIDs))
{
    connect(m_toplevels.get(), &WlrToplevels::changed, this, &WlrFrontAppSource::toplevelsChanged);
    // An app installed or removed may change what an id names.
    connect(&m_catalog, &AppCatalog::changed, this, [this] { m_apps.clear(); });
}

void WlrFrontAppSource::followedChanged(bool followed)
{
    if (!followed) {
        // What comes to front meanwhile is not told: the app known last is no longer known.
        m_front.reset();
    }
    m_toplevels->setOpen(followed);
}

bool WlrFrontAppSource::isOwn(const QString& compositorID) const
{
    return m_ownAppIDs.contains(compositorID, Qt::CaseInsensitive);
}

RunningAppPtr WlrFrontAppSource::appOf(const QString& compositorID)
{
    if (const auto known = m_apps.constFind(compositorID); known != m_apps.constEnd()) {
        return *known;
    }
    const AppName name = m_naming.name(AppClues{{compositorID}, 0, {compositorID}});
    RunningAppPtr app =
        std::make_shared<WlrRunningApp>(m_toplevels, compositorID, name.id, name.displayName);
    m_apps.insert(compositorID, app);
    return app;
}

void WlrFrontAppSource::toplevelsChanged()
{
    for (const WlrToplevels::Toplevel& toplevel : m_toplevels->toplevels()) {
        if (!toplevel.activated) {
            continue;
        }
        if (isOwn(toplevel.appID)) {
            return;
        }
        RunningAppPtr app = appOf(toplevel.appID);
        if (!sameApp(app, m_front)) {
            m_front = std::move(app);
            emit appActivated(m_front);
        }
        return;
    }
    // No toplevel is activated: the bare desktop, or the last window minimised or closed.
    if (m_front) {
        m_front.reset();
        emit frontCleared();
    }
}

QList<RunningAppPtr> WlrFrontAppSource::runningApps()
{
    QList<RunningAppPtr> apps;
    QSet<QString> seen;
    for (const WlrToplevels::Toplevel& toplevel : m_toplevels->toplevels()) {
        if (isOwn(toplevel.appID)) {
            continue;
        }
        RunningAppPtr app = appOf(toplevel.appID);
        // Only installed apps: an id the catalog does not know could not be offered by name.
        const std::optional<QString>& id = app->appID();
        if (id && m_catalog.isInstalled(*id) && !seen.contains(*id)) {
            seen.insert(*id);
            apps << app;
        }
    }
    return apps;
}

} // namespace pendril
