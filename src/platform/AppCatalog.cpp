/*
 * Implements the catalog's two static helpers: a check that turns down empty, over-long or
 * non-[A-Za-z0-9._-] ids, and the generic icon.
 */
#include "AppCatalog.h"

#include <algorithm>

namespace pendril {

bool AppCatalog::isPlainID(const QString& appID)
{
    if (appID.isEmpty() || appID.size() > 255) {
        return false;
    }
    // size() and this test both count UTF-16 code units, so any non-ASCII character, even a
    // letter, makes the id fail.
    return std::all_of(appID.begin(), appID.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
               u == '.' || u == '_' || u == '-';
    });
}

QIcon AppCatalog::genericAppIcon()
{
    return QIcon::fromTheme(QStringLiteral("application-x-executable"),
                            QIcon(QStringLiteral(":/pendril/platform/generic-app.svg")));
}

} // namespace pendril
