/*
 * Finds the user's shortcut programs: path() names the Pendril/Shortcuts folder under the generic
 * config location, names() lists the executable, non-hidden files in it by name, and refusal()
 * checks a requested name against such a list, returning a message for the user, or nothing when
 * the name may be used.
 */
#include "platform/linux/ShortcutsFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace pendril::ShortcutsFolder {

QString path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Pendril/Shortcuts");
}

QStringList names(const QString& folder)
{
    QStringList found;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isFile() && entry.isExecutable() && !entry.fileName().startsWith(u'.')) {
            found << entry.fileName();
        }
    }
    return found;
}

std::optional<QString> refusal(const QString& name, const QStringList& names)
{
    // The name only ever selects one of the listed files; it never becomes a path or an option.
    if (name.isEmpty() || name.contains(u'/') || name.contains(QChar(0)) || name.startsWith(u'.') ||
        name.startsWith(u'-')) {
        return QStringLiteral("That is not a shortcut name.");
    }
    // A well-formed name that is not listed, such as one deleted since the list was made, gets
    // this second message, which names the folder.
    if (!names.contains(name)) {
        return QStringLiteral("There is no shortcut with that name in ") + path() +
               QStringLiteral(".");
    }
    return std::nullopt;
}

} // namespace pendril::ShortcutsFolder
