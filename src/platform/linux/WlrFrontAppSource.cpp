/*
 * Reports the front app and the running apps from the wlr toplevel list. On each change of that
 * list the first activated toplevel is found and, unless it carries one of the program's own app
 * ids, appActivated is emitted when it names a different app than before. Each compositor app id
 * maps to one running-app object, built once and cached until the catalog changes.
 */
#include "WlrFrontAppSource.h"

#include "WlrRunningApp.h"

#include <QSet>

namespace pendril {

WlrFrontAppSource::WlrFrontAppSource(std::shared_ptr<WlrToplevels> toplevels, AppCatalog& catalog,
                                     QStringList ownAppIDs, QObject* parent)
    : FrontAppSource(parent)
    , m_toplevels(std::move(toplevels))
    , m_catalog(catalog)
    , m_matcher(catalog)
    , m_ownAppIDs(std::move(ownAppIDs))
{
    connect(m_toplevels.get(), &WlrToplevels::changed, this, &WlrFrontAppSource::toplevelsChanged);
    // An app installed or removed may change what an id names.
    connect(&m_catalog, &AppCatalog::changed, this, [this] { m_apps.clear(); });
    // Sets m_front from the current list; nothing is connected to this object yet, so a signal
    // sent here reaches no slot.
    toplevelsChanged();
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
    // Matched first as a desktop id, then as a window class; the catalog name is looked up only
    // for a matched id.
    std::optional<QString> id = m_matcher.byDesktopID(compositorID);
    if (!id) {
        id = m_matcher.byWindowClass(compositorID);
    }
    std::optional<QString> name = id ? m_catalog.displayName(*id) : std::nullopt;
    // An unmatched id that isPlainID accepts is still kept as the app's id, named by itself; an
    // empty one gets no name.
    if (!id && AppCatalog::isPlainID(compositorID)) {
        id = compositorID;
    }
    if (!name && !compositorID.isEmpty()) {
        name = compositorID;
    }
    RunningAppPtr app = std::make_shared<WlrRunningApp>(m_toplevels, compositorID, id, name);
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
            // While one of the program's own windows is in front, the last other app stays front
            // and nothing is emitted.
            return;
        }
        RunningAppPtr app = appOf(toplevel.appID);
        if (!sameApp(app, m_front)) {
            m_front = std::move(app);
            emit appActivated(m_front);
        }
        return;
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
        // An app with several toplevels appears once, by its first one.
        if (id && m_catalog.isInstalled(*id) && !seen.contains(*id)) {
            seen.insert(*id);
            apps << app;
        }
    }
    return apps;
}

} // namespace pendril
