/*
 * Takes a PendrilBackup snapshot of the shared data on the main thread, then posts each write or
 * listing to the worker, which runs it after the work posted before it. Results come back on the
 * main thread through completion callbacks, or through a QFuture for the listing. The daily backup
 * keeps state between calls: an in-flight flag, a retry token, a delay that doubles, and the last
 * journal line, so a failure that repeats is logged only once. The daily, safety and export calls
 * first wait for the data files to load. Callbacks that report to a caller go through a QPointer,
 * so a caller destroyed meanwhile hears nothing.
 */
#include "DataBackups.h"

#include "DataFiles.h"
#include "core/base/Log.h"
#include "core/json/JsonError.h"
#include "core/time/DayKey.h"
#include "settings/AppSettings.h"

#include <QFileInfo>
#include <QPointer>
#include <QPromise>

#include <algorithm>

namespace pendril {

namespace {

// Defaults key holding the build of the last run; the update backup compares the current build
// against it.
const QString lastRunBuildKey = QStringLiteral("lastRunBuild");

QString inFolder(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('/') + name;
}

} // namespace

DataBackups::DataBackups(const AppEnvironment& environment, Scheduler& scheduler, Worker& worker,
                         DataFiles& files, const AppSettings& settings, Data data, QString folder,
                         QObject* parent)
    : QObject(parent)
    , m_environment(environment)
    , m_scheduler(scheduler)
    , m_worker(worker)
    , m_files(files)
    , m_settings(settings)
    , m_data(data)
    , m_manager(std::move(folder), environment.clock, environment.calendar, *environment.files)
{
}

PendrilBackup DataBackups::makeBackup() const
{
    return PendrilBackup(m_environment.bundle.shortVersion.value_or(QStringLiteral("unknown")),
                         m_environment.clock(), m_data.tasks, m_data.sessions, m_data.currentTaskID,
                         m_settings.exportValues());
}

void DataBackups::backUpBeforeUpdate()
{
    const std::optional<QString>& build = m_environment.bundle.build;
    if (!build) {
        return;
    }
    // On a first run ever, `last` is empty and differs from `build`, so a backup labelled
    // "earlier" is written if there was data at launch.
    const std::optional<QString> last = m_environment.defaults->text(lastRunBuildKey);
    // A run that may not write the data folder leaves the backup to the next one that may.
    if (last == build || m_environment.dataLockProblem) {
        // Returning here also leaves the stored build unchanged, so the next run that may write
        // still makes the backup.
        return;
    }
    if (m_files.hadDataAtLaunch() && !m_files.unrecoveredData()) {
        // The lambda holds its own copy of the manager and of the snapshot taken now, not
        // references to the live lists.
        m_worker.post([backups = m_manager, backup = makeBackup(),
                       from = last.value_or(
                           QStringLiteral("earlier"))] { backups.writePreUpdate(backup, from); },
                      this, {});
    }
    // Recorded even when nothing was posted, so a later run of the same build never tries again.
    m_environment.defaults->setValue(lastRunBuildKey, *build);
}

void DataBackups::backUpDaily()
{
    m_files.awaitData();
    if (m_files.unrecoveredData() || m_environment.dataLockProblem) {
        return;
    }
    // A start with no files and nothing added since has nothing worth a backup.
    if (!m_files.hadDataAtLaunch() && m_data.tasks.items().isEmpty() && m_data.sessions.isEmpty()) {
        return;
    }
    // One at a time; while a failed one waits for its retry, the retry is what tries again.
    if (m_dailyInFlight || m_dailyRetry != 0) {
        return;
    }
    // The day comes from the clock and the user's day-start hour, so the file name follows the
    // statistics' day.
    const DayKey day(m_environment.clock(), static_cast<int>(m_settings.dayStartHour()),
                     m_environment.calendar);
    const QString name = QStringLiteral("daily-") + day.description() + QStringLiteral(".json");
    // The first backup of the day wins; there is no stored date, only the folder. Asked again
    // by the worker, after the writes before it.
    const QString path = inFolder(m_manager.directory(), name);
    if (QFileInfo::exists(path)) {
        return;
    }
    m_dailyInFlight = true;
    // Shared so that the worker's lambda can fill it and the main-thread completion can read it
    // afterwards; it stays empty on success.
    auto failure = std::make_shared<std::optional<BackupManager::Failure>>();
    m_worker.post(
        [backups = m_manager, backup = makeBackup(), path, name, failure] {
            // If a write queued earlier has made the file by now, nothing is written and the empty
            // failure counts as success.
            if (!QFileInfo::exists(path)) {
                *failure = backups.tryWrite(backup, name);
            }
        },
        this, [this, failure, name] { dailyBackupDone(*failure, name); });
}

void DataBackups::dailyBackupDone(const std::optional<BackupManager::Failure>& failure,
                                  const QString& name)
{
    m_dailyInFlight = false;
    if (!failure) {
        m_dailyFailure.reset();
        // After a success, the next failure waits the first delay again.
        m_dailyRetryDelay = firstDailyRetrySeconds;
        setBackupProblem(std::nullopt);
        return;
    }
    // Once per problem, not at every try.
    const QString line =
        QStringLiteral("couldn't write backup ") + name + QStringLiteral(": ") + failure->detail;
    if (line != m_dailyFailure) {
        Log::line(line);
        m_dailyFailure = line;
    }
    setBackupProblem(QStringLiteral("Pendril couldn't write today's backup (") + name +
                     QStringLiteral("): ") + failure->message);
    // The token stays nonzero while the retry waits; the retry clears it before calling back in,
    // or the guard above would return at once.
    m_dailyRetry = m_scheduler.schedule(m_dailyRetryDelay, this, [this] {
        m_dailyRetry = 0;
        backUpDaily();
    });
    // Each failure waits the current delay and then doubles it: 60, 120, 240 … 1920 seconds, then
    // 3600 (3840 capped) for every later try.
    m_dailyRetryDelay = std::min(m_dailyRetryDelay * 2, longestDailyRetrySeconds);
}

void DataBackups::setBackupProblem(const std::optional<QString>& problem)
{
    if (problem != m_backupProblem) {
        m_backupProblem = problem;
        // Emitted only when the text actually changes.
        emit backupProblemChanged();
    }
}

QString DataBackups::safetyCopyFailedText()
{
    return QStringLiteral(
        "Pendril couldn't save a copy of your current data first, so nothing was changed.");
}

void DataBackups::afterSafetyCopy(BackupManager::SafetyReason reason, QObject* context,
                                  Outcome done, std::function<std::optional<QString>()> apply)
{
    m_files.awaitData();
    auto written = std::make_shared<bool>(false);
    // Becomes null once `context` is destroyed, which drops `done`.
    const QPointer<QObject> caller(context);
    m_worker.post([backups = m_manager, backup = makeBackup(), reason,
                   written] { *written = backups.writeSafety(backup, reason); },
                  this,
                  [written, caller, done = std::move(done), apply = std::move(apply)] {
                      // `apply` runs only after the copy is on disk; its own result (none when it
                      // worked) is what `done` receives.
                      const std::optional<QString> failure =
                          *written ? apply() : std::optional(safetyCopyFailedText());
                      // `apply` has already run even when the caller is gone; only the report is
                      // dropped.
                      if (caller && done) {
                          done(failure);
                      }
                  });
}

void DataBackups::exportBackup(const QString& path, QObject* context, Outcome done)
{
    // All of the data, never the empty lists of the first moments.
    m_files.awaitData();
    // Stays empty when the write succeeds, so `done` receives none.
    auto failure = std::make_shared<std::optional<QString>>();
    const QPointer<QObject> caller(context);
    m_worker.post(
        [backup = makeBackup(), path, files = m_environment.files, failure] {
            try {
                BackupManager::write(backup, path, *files);
            } catch (const FileError& error) {
                *failure = error.message();
            } catch (const JsonError& error) {
                *failure = error.message();
            }
        },
        this,
        [caller, failure, done = std::move(done)] {
            if (caller && done) {
                done(*failure);
            }
        });
}

QFuture<QList<BackupManager::Entry>> DataBackups::loadBackups()
{
    // Shared so that the worker's lambda keeps the promise alive after this returns; started here
    // so the returned future reports running until the worker finishes it.
    auto promise = std::make_shared<QPromise<QList<BackupManager::Entry>>>();
    QFuture<QList<BackupManager::Entry>> future = promise->future();
    promise->start();
    m_worker.post(
        [promise, folder = m_manager.directory(), files = m_environment.files,
         clock = m_environment.clock] {
            promise->addResult(BackupManager::readEntries(folder, *files, clock));
            promise->finish();
        },
        this, {});
    return future;
}

} // namespace pendril
