/*
 * The user's data folder and file locations within it, built from the per-user data location.
 */
#include "core/storage/AppPaths.h"

#include <QStandardPaths>

namespace pendril::AppPaths {

QString dataDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Pendril");
}

QString file(const QString& name)
{
    return dataDirectory() + u'/' + name;
}

} // namespace pendril::AppPaths
