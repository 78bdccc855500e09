#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace pendril {

// The folder of the user's Do Not Disturb shortcuts: executable files in "Pendril/Shortcuts"
// in the per-user config folder, each named as the shortcut it is.
namespace ShortcutsFolder {

// Worked out anew at each call; nothing is created.
QString path();

// Whether a file name can be listed as a shortcut and given back to run it exactly as printed:
// not empty, not starting with "." or "-", no blank at either end, and no control character
// (U+0000 to U+001F, U+007F to U+009F), line or paragraph separator, or U+FFFD.
bool isListable(const QString& name);

// The names of the executable regular files in the folder (symbolic links followed) that are
// listable, in the folder's order; none when it is missing. Other files are left out, never
// split or trimmed.
QStringList names(const QString& folder);

// Why a name given on a command line cannot name a shortcut: empty, holding "/" or a NUL,
// starting with "." or "-", or not among `names`; none when it is one of them.
std::optional<QString> refusal(const QString& name, const QStringList& names);

} // namespace ShortcutsFolder
} // namespace pendril
