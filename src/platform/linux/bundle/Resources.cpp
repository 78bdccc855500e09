/*
 * Finds bundled files relative to the running executable, trying a resources folder beside it
 * before ../share/pendril, and names helper programs as files in the executable's own folder.
 */
#include "platform/Resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace pendril::Resources {

QString find(const QString& relativePath)
{
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString& root : {QStringLiteral("resources"), QStringLiteral("../share/pendril")}) {
        const QString candidate = QDir::cleanPath(here.filePath(root + u'/' + relativePath));
        if (QFileInfo::exists(candidate)) {
            return candidate;
        }
    }
    // An empty string when neither root holds the file.
    return {};
}

QString helperProgram(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

} // namespace pendril::Resources
