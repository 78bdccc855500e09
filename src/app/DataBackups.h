#pragma once

#include "app/AppEnvironment.h"
#include "app/BackupManager.h"
#include "core/records/FocusSession.h"
#include "core/records/TaskList.h"
#include "core/storage/PendrilBackup.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace pendril {

class AppSettings;
class DataFiles;

// The backups of the program's data: one a day, one before the first run of a new build, a
// safety copy before an import or a reset, an export to a file the user chose, and the listing
// of the backups folder. All their file work runs on the file worker, in one order with the
// data files' reads and saves.
class DataBackups : public QObject {
    Q_OBJECT

public:
    // What a backup operation reports, on the main thread: none when it worked, else the words
    // the user reads. Dropped when its context object is gone by then.
    using Outcome = std::function<void(const std::optional<QString>& failure)>;

    // The data the program holds, as the backups read it: made by its owner, who outlives this
    // object.
    struct Data {
        const TaskList& tasks;
        const QList<FocusSession>& sessions;
        const std::optional<QUuid>& currentTaskID;
    };

    // The first wait before a failed daily backup is tried again, doubled after each failure up
    // to the longest: each try encodes the whole history.
    static constexpr double firstDailyRetrySeconds = 60;
    static constexpr double longestDailyRetrySeconds = 3600;

    // Everything given must outlive this object. `folder`: the backups folder.
    DataBackups(const AppEnvironment& environment, Scheduler& scheduler, Worker& worker,
                DataFiles& files, const AppSettings& settings, Data data, QString folder,
                QObject* parent = nullptr);

    const BackupManager& manager() const { return m_manager; }

    // The current data as a backup document.
    PendrilBackup makeBackup() const;
    // One backup per day, named after the statistics' day; skipped while damaged data is
    // unrecovered or when there is no data at all. Written by the worker. A failed one is logged
    // once and tried again after a wait that doubles while it keeps failing; calls meanwhile
    // (each opening of the popover) do nothing.
    void backUpDaily();
    // At the first run of a new build with data, a backup from the build before; remembers the
    // build either way.
    void backUpBeforeUpdate();
    // Writes a safety copy of the current data on the worker, then runs `apply` on the main
    // thread, only once the copy is written; `done` learns whether it was, and what `apply`
    // reported when it could not do its part.
    void afterSafetyCopy(BackupManager::SafetyReason reason, QObject* context, Outcome done,
                         std::function<std::optional<QString>()> apply);
    // Writes the current data as a backup document to the path, on the worker.
    void exportBackup(const QString& path, QObject* context, Outcome done);
    // The backups of the folder, newest export first, listed by the worker after the work handed
    // to it before; attach a continuation with a context object (QFuture::then).
    QFuture<QList<BackupManager::Entry>> loadBackups();
    // The text of an import that found no safety copy written.
    static QString safetyCopyFailedText();

    // Why the daily backup could not be written, shown like a failed save: none once a later one
    // is written.
    const std::optional<QString>& backupProblem() const { return m_backupProblem; }

signals:
    void backupProblemChanged();

private:
    void dailyBackupDone(const std::optional<BackupManager::Failure>& failure, const QString& name);
    void setBackupProblem(const std::optional<QString>& problem);

    const AppEnvironment& m_environment;
    Scheduler& m_scheduler;
    Worker& m_worker;
    DataFiles& m_files;
    const AppSettings& m_settings;
    Data m_data;
    BackupManager m_manager;
    // The daily backup handed to the worker and not yet reported, and the retry of a failed one.
    bool m_dailyInFlight = false;
    Scheduler::Token m_dailyRetry = 0;
    double m_dailyRetryDelay = firstDailyRetrySeconds;
    // What the failing daily backup last said in the journal.
    std::optional<QString> m_dailyFailure;
    std::optional<QString> m_backupProblem;
};

} // namespace pendril
