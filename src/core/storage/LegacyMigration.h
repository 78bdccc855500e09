#pragma once

#include "core/storage/Defaults.h"

#include <QString>
#include <QStringList>

namespace pendril {

// Brings over what the older product left behind: its data folder and its settings. Neither
// step overwrites anything; the caller decides when to run them and with which places.
namespace LegacyMigration {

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
