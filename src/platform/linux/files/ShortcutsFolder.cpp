#include "platform/linux/files/ShortcutsFolder.h"

#include "core/text/TextRules.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace pendril::ShortcutsFolder {

QString path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Pendril/Shortcuts");
}

bool isListable(const QString& name)
{
    if (name.isEmpty() || name.startsWith(u'.') || name.startsWith(u'-')) {
        return false;
    }
    // A blank at either end would be trimmed by whoever reads the listing.
    if (TextRules::trimmed(name) != name) {
        return false;
    }
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // Control characters and the line and paragraph separators split or garble the line;
        // U+FFFD stands for bytes that are not UTF-8, which no name given back would match.
        if (u <= 0x1F || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029 || u == 0xFFFD) {
            return false;
        }
    }
    return true;
}

QStringList names(const QString& folder)
{
    QStringList found;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isFile() && entry.isExecutable() && isListable(entry.fileName())) {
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
    if (!names.contains(name)) {
        return QStringLiteral("There is no shortcut with that name in ") + path() +
               QStringLiteral(".");
    }
    return std::nullopt;
}

} // namespace pendril::ShortcutsFolder
