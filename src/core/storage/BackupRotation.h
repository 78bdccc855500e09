#pragma once

#include <QString>
#include <QStringList>

namespace pendril {

// The backup folder's three name families and how many files of each stay; picks the stale
// names from a listing, by name alone.
namespace BackupRotation {

inline const QString dailyPrefix = QStringLiteral("daily-");
inline const QString preUpdatePrefix = QStringLiteral("pre-update-");
// Shared by the copies made before an import, a restore and a reset.
inline const QString safetyPrefix = QStringLiteral("before-");

inline constexpr qsizetype keepDaily = 14;
inline constexpr qsizetype keepPreUpdate = 3;
inline constexpr qsizetype keepSafety = 5;

// The names to delete: the daily family's, then the pre-update family's, then the safety
// family's, each oldest first. Names of no family are never chosen.
QStringList namesToDelete(const QStringList& names);

} // namespace BackupRotation
} // namespace pendril
