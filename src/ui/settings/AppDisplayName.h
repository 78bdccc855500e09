#pragma once

#include <QString>

namespace pendril {

class AppCatalog;

// The name shown for an app id in the Focus pane and its menus: the catalog's name in the
// user's language with every ".app" taken out, else the id itself. Looked up anew on every
// call, so an app installed or removed meanwhile shows at once.
QString appDisplayName(const AppCatalog* catalog, const QString& appID);

} // namespace pendril
