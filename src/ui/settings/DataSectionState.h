#pragma once

#include "Prompter.h"
#include "app/BackupManager.h"
#include "core/storage/PendrilBackup.h"
#include "core/time/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

namespace pendril {

// The data section's texts, from the model's values, the locale and the user's time zone. Pure:
// the section shows what these return.
namespace DataSectionState {

// The section's own words.
inline const QString header = QStringLiteral("Data");
inline const QString footer = QStringLiteral(
    "Export saves your tasks, focus history, streaks and settings to a file you can keep "
    "anywhere. Pendril also keeps a backup every day and before each update. Everything stays "
    "on this computer unless you move it.");
inline const QString exportLabel = QStringLiteral("Back up everything");
inline const QString exportButton = QStringLiteral("Export Data\u2026");
inline const QString importLabel = QStringLiteral("Bring data back");
inline const QString importButton = QStringLiteral("Import Data\u2026");
inline const QString restoreMenu = QStringLiteral("Restore");
inline const QString storedLabel = QStringLiteral("Stored in");
inline const QString showDataButton = QStringLiteral("Show in File Manager");
inline const QString showBackups = QStringLiteral("Show Backups in File Manager");
inline const QString statisticsLabel = QStringLiteral("Statistics");
inline const QString resetButton = QStringLiteral("Reset\u2026");
inline const QString noBackups = QStringLiteral("No backups yet");
inline const QString exportAccept = QStringLiteral("Export");
inline const QString importAccept = QStringLiteral("Import");
inline const QString saveErrorSymbol = QStringLiteral("exclamationmark.triangle");
inline const QString recoverySymbol = QStringLiteral("arrow.counterclockwise");

// What went wrong, which names the alert.
enum class Failure { exportData, bringBack, reset };

inline const QString writeFailedPrefix = QStringLiteral("Pendril couldn't write the file: ");
inline const QString liveFileRefusal =
    QStringLiteral("Pendril keeps your data in that file. Choose another name or folder.");
inline const QString safetyCopyFailed = QStringLiteral(
    "Pendril couldn't save a copy of your current data first, so nothing was changed.");

// The export's suggested file name: "Pendril Backup " + the local date as yyyy-MM-dd + ".json".
QString exportFileName(const QDateTime& now, const Calendar& calendar);

// How the confirmation names a chosen file: its name between typographic quotes.
QString fileSource(const QString& path);
// How the confirmation names a listed backup: "the " + its kind in lower case + " backup".
QString backupSource(const QString& kind);

// "Bring back data from " + the source + "?".
QString confirmationTitle(const QString& source);

// The confirmation's message: the summary with when and by which version the backup was saved,
// the span of its history when it has one, and what Replace and Merge do.
QString describe(const PendrilBackup& backup, const QLocale& locale, const Calendar& calendar);

// The question before an import or a restore: Replace, Merge, Cancel, in that order.
Prompt importPrompt(const QString& source, const PendrilBackup& backup, const QLocale& locale,
                    const Calendar& calendar);
inline constexpr qsizetype replaceChoice = 0;
inline constexpr qsizetype mergeChoice = 1;

// The question before the statistics are reset: Reset Statistics, Cancel.
Prompt resetPrompt();
inline constexpr qsizetype resetChoice = 0;

// The alert for a failure, with its text as the message and one OK button.
Prompt alert(Failure failure, const QString& text);

// One item of the Restore menu: a listed backup (its file), or the inert "No backups yet".
struct RestoreItem {
    QString title;
    // Empty for the inert item.
    QString path;

    friend bool operator==(const RestoreItem&, const RestoreItem&) = default;
};

// The backups in the list's order, each as kind · saved date and time · summary; the inert
// item when there are none. The divider and "Show Backups in File Manager" follow them.
QList<RestoreItem> restoreItems(const QList<BackupManager::Entry>& entries, const QLocale& locale,
                                const Calendar& calendar);

} // namespace DataSectionState
} // namespace pendril
