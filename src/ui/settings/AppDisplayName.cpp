#include "AppDisplayName.h"

#include "platform/AppCatalog.h"

namespace pendril {

QString appDisplayName(const AppCatalog* catalog, const QString& appID)
{
    if (catalog != nullptr) {
        if (std::optional<QString> name = catalog->displayName(appID)) {
            return name->remove(QStringLiteral(".app"), Qt::CaseSensitive);
        }
    }
    return appID;
}

} // namespace pendril
