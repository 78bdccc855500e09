#include "InstalledAppMatcher.h"

#include "platform/linux/processes/ProcessFacts.h"

namespace pendril {
namespace {

// The app ids a systemd unit name may carry:  "app-<id>-<random>.scope",
// "app-<launcher>-<id>-<random>.scope", "app-<launcher>-<id>@<random>.service", and a snap's
// "snap.<name>.<app>-<random>.scope" (whose desktop id is "<name>_<app>").
QStringList idsInUnit(QString unit)
{
    QStringList ids;
    if (unit.endsWith(QLatin1String(".scope"))) {
        unit.chop(6);
        unit = unit.left(unit.lastIndexOf(u'-'));
    } else if (unit.endsWith(QLatin1String(".service"))) {
        unit.chop(8);
        unit = unit.section(u'@', 0, 0);
    } else {
        return ids;
    }
    if (unit.startsWith(QLatin1String("app-"))) {
        const QString rest = unit.mid(4);
        ids << rest;
        if (rest.contains(u'-')) {
            ids << rest.section(u'-', 1);
        }
    } else if (unit.startsWith(QLatin1String("snap."))) {
        const QStringList parts = unit.split(u'.');
        if (parts.size() == 3) {
            ids << parts[1] + u'_' + parts[2];
        }
    }
    return ids;
}

} // namespace

std::optional<QString> InstalledAppMatcher::byDesktopID(const QString& candidate) const
{
    QString id = candidate;
    if (id.endsWith(QLatin1String(".desktop"))) {
        id.chop(8);
    }
    if (AppCatalog::isPlainID(id) && m_catalog.isInstalled(id)) {
        return id;
    }
    return std::nullopt;
}

std::optional<QString> InstalledAppMatcher::byProcess(qint64 processID) const
{
    for (const QString& candidate : idsOfProcess(processID)) {
        if (const std::optional<QString> id = byDesktopID(candidate)) {
            return id;
        }
    }
    return std::nullopt;
}

QStringList InstalledAppMatcher::idsOfProcess(qint64 processID)
{
    QStringList ids;
    if (processID <= 0) {
        return ids;
    }
    for (const QString& unit : ProcessFacts::controlGroups(processID)) {
        ids << idsInUnit(unit);
    }
    return ids;
}

std::optional<QString> InstalledAppMatcher::byWindowClass(const QString& windowClass) const
{
    if (windowClass.isEmpty()) {
        return std::nullopt;
    }
    return m_catalog.appForWindowClass(windowClass);
}

} // namespace pendril
