#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace pendril {

class AppCatalog;

// The name shown for an app id in the Focus pane and its menus: the catalog's name in the
// user's language with every ".app" taken out, else the id itself. Looked up anew on every
// call, so an app installed or removed meanwhile shows at once.
QString appDisplayName(const AppCatalog* catalog, const QString& appID);

struct NamedApp {
    QString id;
    QString name;
};

// The apps with their shown names, in the order of those names regardless of case; apps whose
// names are equal but for case keep their order.
QList<NamedApp> appsByName(const AppCatalog* catalog, const QStringList& appIDs);

} // namespace pendril
