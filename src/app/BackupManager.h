#pragma once

#include "core/storage/FileSystem.h"
#include "core/storage/PendrilBackup.h"
#include "core/time/Calendar.h"
#include "core/time/Clock.h"

#include <QList>
#include <QString>

#include <optional>

namespace pendril {

// Owns the backups folder: writes backups under the names of the three families (daily,
// pre-update, safety), prunes the families after every write it makes, and lists the readable
// backups of the folder, newest first. Its operations do their file work where they are called:
// the model runs them on its file worker, in one order with the data files' reads and writes, so
// that no two of them ever work on the folder at once.
class BackupManager {
public:
    // Why a safety copy is made; the only texts that go into a safety backup's name.
    enum class SafetyReason { import, restore, reset };

    // One listed backup file with its checked document; identified by its file.
    struct Entry {
        QString path;
        PendrilBackup backup;

        const QString& id() const { return path; }
        // The family's label: "Daily", "Before update", "Before reset", ... or "Backup".
        QString kind() const;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // directory: the backups folder; nothing is made on disk until the first write. The file
    // operations must outlive the manager and any listing it started.
    BackupManager(QString directory, Clock clock, Calendar calendar,
                  const FileSystem& files = FileSystem::local());

    const QString& directory() const { return m_directory; }

    // The backup made before the first launch of a new build. Failures are logged only.
    void writePreUpdate(const PendrilBackup& backup, const QString& fromBuild) const;
    // The copy made before an import, a restore or a reset; true when it was written.
    bool writeSafety(const PendrilBackup& backup, SafetyReason reason) const;
    // Writes the backup into the folder under a bare file name, then prunes; true on success.
    // A failure is logged and leaves every older backup in place.
    bool write(const PendrilBackup& backup, const QString& name) const;
    // Why a write failed: in the user's words, and in full for the journal.
    struct Failure {
        QString message;
        QString detail;
    };
    // The same, logging nothing: none on success, else the failure.
    std::optional<Failure> tryWrite(const PendrilBackup& backup, const QString& name) const;

    // The backups of any folder, newest export first: only regular ".json" files that decode
    // and pass the checks; anything else is left out silently. Safe on any thread.
    static QList<Entry> readEntries(const QString& folder, const FileSystem& files,
                                    const Clock& clock);

    // Writes the document to the path: the folder with its missing parents (0700), then the
    // file, readable by its owner alone from the moment it exists. Throws FileError or
    // JsonError.
    static void write(const PendrilBackup& backup, const QString& path, const FileSystem& files);

    // The family label of a file name.
    static QString kind(const QString& fileName);

    // "pre-update-" + the build's letters, numbers and full stops (at most 20) + "-" + the date.
    static QString preUpdateName(const QString& build, const QDate& date);
    // "before-" + the reason + "-" + the local time to the second.
    static QString safetyName(SafetyReason reason, const QDateTime& localTime);

private:
    void prune() const;
    // Whether nothing is at the path any more.
    bool isGone(const QString& path) const;

    QString m_directory;
    Clock m_clock;
    Calendar m_calendar;
    const FileSystem& m_files;
};

// "import", "restore", "reset".
QString rawValue(BackupManager::SafetyReason reason);

} // namespace pendril
