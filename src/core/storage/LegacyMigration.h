#pragma once

#include "core/storage/Defaults.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace pendril {

// Brings over what the older product left behind: its data folder and its settings. Neither
// step overwrites anything; the caller decides when to run them and with which places.
namespace LegacyMigration {

// What the older product left behind.
struct Source {
    QString dataDirectory;
    // The older product's settings, or null when it left none.
    std::function<std::unique_ptr<Defaults>()> openDefaults;
};

// The marker in the user's defaults that the migration was done; it is never done twice.
inline const QString doneKey = QStringLiteral("migratedFromVask");

bool isDone(const Defaults& defaults);

// Moves the older product's data folder to `dataDirectory` unless the migration was done; the
// move goes only into a free place.
void moveDataUnlessDone(const Source& source, const QString& dataDirectory,
                        const Defaults& defaults);

// The whole migration, once: the data folder as above, then the `keys` of the older settings
// where `defaults` holds nothing yet, then the marker, set whatever the steps achieved (a
// failure is logged by the step).
void migrateOnce(const Source& source, const QString& dataDirectory, const QStringList& keys,
                 Defaults& defaults);

// Moves the folder at `from` to `to`, creating the parent of `to` as needed. False, without a
// log line, when nothing is at `from` or something is already at `to`; false with a log line
// when the move fails. An existing folder is never replaced, not even one that appears while
// the move runs.
bool moveDataDirectory(const QString& from, const QString& to);

// Copies each key's value, with its kind, from the old store to the new one where the new
// store holds nothing yet (not even a value it cannot read); the number of keys copied.
qsizetype copyDefaults(const QStringList& keys, const Defaults& from, Defaults& to);

} // namespace LegacyMigration
} // namespace pendril
