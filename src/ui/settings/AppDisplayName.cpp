/*
 * Turns app ids into names for display, using the catalog's name when there is one and the id
 * otherwise, and orders apps by those names.
 */
#include "AppDisplayName.h"

#include "platform/AppCatalog.h"

#include <QCollator>

#include <algorithm>

namespace pendril {

QString appDisplayName(const AppCatalog* catalog, const QString& appID)
{
    if (catalog != nullptr) {
        if (std::optional<QString> name = catalog->displayName(appID)) {
            // remove takes out every ".app": "Foo.app Helper.app" becomes "Foo Helper".
            return name->remove(QStringLiteral(".app"), Qt::CaseSensitive);
        }
    }
    return appID;
}

QList<NamedApp> appsByName(const AppCatalog* catalog, const QStringList& appIDs)
{
    QList<NamedApp> apps;
    apps.reserve(appIDs.size());
    for (const QString& id : appIDs) {
        apps.push_back({id, appDisplayName(catalog, id)});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Because the sort is stable, names that are equal under the case-insensitive collator keep
    // the order of appIDs.
    std::stable_sort(apps.begin(), apps.end(), [&collator](const NamedApp& a, const NamedApp& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    return apps;
}

} // namespace pendril
