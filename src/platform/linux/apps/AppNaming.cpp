#include "AppNaming.h"

#include "core/records/AppUsage.h"

namespace pendril {
namespace {

const QString pidPrefix = QStringLiteral("pid.");

// A name the window gives that can stand for its app in the records.
bool lasts(const QString& name)
{
    return AppCatalog::isPlainID(name) && name != AppUsage::away && !name.startsWith(pidPrefix);
}

QString withoutSuffix(QString id)
{
    if (id.endsWith(QLatin1String(".desktop"))) {
        id.chop(8);
    }
    return id;
}

} // namespace

std::optional<QString> AppNaming::installedApp(const AppClues& clues) const
{
    for (const QString& candidate : clues.desktopIDs) {
        if (std::optional<QString> id = m_matcher.byDesktopID(candidate)) {
            return id;
        }
    }
    if (std::optional<QString> id = m_matcher.byProcess(clues.processID)) {
        return id;
    }
    for (const QString& windowClass : clues.windowClasses) {
        if (std::optional<QString> id = m_matcher.byWindowClass(windowClass)) {
            return id;
        }
    }
    return std::nullopt;
}

AppName AppNaming::name(const AppClues& clues) const
{
    AppName app;
    app.id = installedApp(clues);
    if (app.id) {
        app.installed = true;
        app.displayName = m_catalog.displayName(*app.id);
    }
    if (!app.id) {
        for (const QString& named : clues.desktopIDs) {
            if (const QString id = withoutSuffix(named); lasts(id)) {
                app.id = id;
                break;
            }
        }
    }
    if (!app.id) {
        for (const QString& named : clues.windowClasses) {
            if (lasts(named)) {
                app.id = named;
                break;
            }
        }
    }
    if (!app.id && clues.processID > 0) {
        app.id = pidPrefix + QString::number(clues.processID);
    }
    if (!app.displayName) {
        for (const QString& named : clues.windowClasses) {
            if (!named.isEmpty()) {
                app.displayName = named;
                break;
            }
        }
    }
    return app;
}

} // namespace pendril
