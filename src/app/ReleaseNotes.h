#pragma once

#include "core/records/Changelog.h"

#include <QList>
#include <QString>

#include <mutex>
#include <optional>

namespace pendril {

// The release notes the program carries and its own version.
namespace ReleaseNotes {

// Where the program's release notes are bundled.
inline const QString resource = QStringLiteral(":/pendril/Changelog.json");

// The notes in the file, newest version first; a missing, unreadable or undecodable file
// gives none, silently: the empty list is the only sign.
QList<ChangelogEntry> read(const QString& path);

// One file's notes, read on first use and kept for the object's life, whatever happens to the
// file afterwards. Safe to ask from several threads at once.
class Once {
public:
    explicit Once(QString path)
        : m_path(std::move(path))
    {
    }
    const QList<ChangelogEntry>& all() const;

private:
    QString m_path;
    mutable std::once_flag m_once;
    mutable QList<ChangelogEntry> m_entries;
};

// The bundled notes, decoded once per process.
const QList<ChangelogEntry>& all();

// The program's version for display, none when the build has none.
std::optional<QString> currentVersion();

} // namespace ReleaseNotes
} // namespace pendril
