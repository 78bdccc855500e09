#pragma once

#include "app/AppEnvironment.h"
#include "app/AppIdentity.h"
#include "app/BackupManager.h"
#include "app/ClockDemand.h"
#include "app/DataBackups.h"
#include "app/DataFiles.h"
#include "app/FocusCoordinator.h"
#include "app/Notifier.h"
#include "app/Pane.h"
#include "app/TaskOperations.h"
#include "app/Ticker.h"
#include "app/TodayFigures.h"
#include "app/Updater.h"
#include "core/records/FocusSession.h"
#include "core/records/TaskList.h"
#include "core/stats/StreakCalculator.h"
#include "core/timer/TimerEngine.h"
#include "settings/AppSettings.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace pendril {

// The one application state: the settings, the timer, the tasks, the session history and the
// current task, and the operations the views call. It makes its parts in the start-up's order and
// ties them together: the data files (DataFiles), the backups (DataBackups), the task list's
// operations (TaskOperations), the ticker and the day (Ticker), the focus aids' wiring
// (FocusCoordinator) and today's figures (TodayFigures).
// Lives on the main thread for the whole process.
class AppModel : public QObject {
    Q_OBJECT

public:
    // How an imported backup applies: in place of the current data and settings, or by adding
    // its new tasks and sessions.
    enum class ImportMode { replace, merge };

    // An interrupted focus phase shorter than this is not worth a history entry.
    static constexpr double minimumInterruptedSeconds = 60.0;

    // Runs the start-up: migration, settings, timer, hooks, then the loading and recovery of the
    // data files. Never fails: every problem becomes state (empty lists, locked files, saveError,
    // recoveryNotice).
    //
    // With a worker in the environment the data files are read on it, starting at the first turn
    // of the event loop (the tray is up by then), and handed over on the main thread: until
    // then the lists are empty and isDataLoaded() is false. Nothing writes the data files before
    // they were read: every change of the data, and whatever needs the data (a backup, a timer
    // event that adds to the history, an import), waits for the read to finish first, so that
    // it applies to the whole list and is kept. That wait can only come in the first moments
    // after the start.
    explicit AppModel(AppEnvironment environment, QObject* parent = nullptr);
    ~AppModel() override;

    AppSettings& settings() { return *m_settings; }
    const AppSettings& settings() const { return *m_settings; }
    TimerEngine& engine() { return *m_engine; }
    const TimerEngine& engine() const { return *m_engine; }
    Notifier& notifier() { return *m_notifier; }
    Updater& updater() { return *m_updater; }
    const BackupManager& backups() const { return m_backups->manager(); }
    // Where the data files live, and the seams through which the views reach them.
    const QString& dataDirectory() const { return m_environment.dataDirectory; }
    const FileSystem& files() const { return *m_environment.files; }
    const Clock& clock() const { return m_environment.clock; }
    // Runs the program's delayed work; the environment's, else the event loop's timers.
    Scheduler& scheduler() { return *m_scheduler; }
    // Where the user's days begin and end.
    const Calendar& dayCalendar() const { return m_environment.calendar; }

    const TaskList& tasks() const { return m_tasks; }
    // Saves "tasks.json" on every call, equal list or not.
    void setTasks(const TaskList& tasks);
    const QList<FocusSession>& sessions() const { return m_sessions; }
    // Saves "sessions.json" on every call, equal history or not.
    void setSessions(const QList<FocusSession>& sessions);

    const std::optional<QUuid>& currentTaskID() const { return m_currentTaskID; }
    // Writes the defaults on every call, equal id or not.
    void setCurrentTaskID(const std::optional<QUuid>& id);
    // The chosen task while it exists and is open; computed on every read.
    std::optional<TaskItem> currentTask() const;

    // The newest save problem still outstanding, none when every file saved. A file whose save
    // failed stays pending and is written again at the next change, on a retry that backs off
    // while the problem lasts, and at quit; its problem clears only once it is written.
    const std::optional<QString>& saveError() const { return m_dataFiles->saveError(); }
    // Whether the file (tasks.json, sessions.json or the settings file) waits to be written.
    bool isSavePending(const QString& fileName) const
    {
        return m_dataFiles->isSavePending(fileName);
    }
    // Writes every file that waits to be written, and waits until it is written (or failed),
    // with the backups under way; a file that still fails is tried again for a few seconds, then
    // the journal names it and what it loses. The quit does it.
    void flushSaves();
    // Why the daily backup could not be written, none once a later one was.
    const std::optional<QString>& backupError() const { return m_backups->backupProblem(); }
    // What the start-up recovery did, none when there was nothing to recover.
    const std::optional<QString>& recoveryNotice() const { return m_dataFiles->recoveryNotice(); }
    // What became of a settings file that could not be read at start, none when it was read.
    const std::optional<QString>& settingsNotice() const { return m_dataFiles->settingsNotice(); }

    Pane windowPane() const { return m_windowPane; }
    void setWindowPane(Pane pane);

    // Damaged data was found at start-up and no backup could restore it.
    bool unrecoveredData() const { return m_dataFiles->unrecoveredData(); }
    // After the start-up recovery the task list or the history was not empty.
    bool hadDataAtLaunch() const { return m_dataFiles->hadDataAtLaunch(); }
    // Data files never written in this run.
    const QSet<QString>& lockedFiles() const { return m_dataFiles->lockedFiles(); }

    // Whether the data files have been read (and recovered); the lists are empty before.
    bool isDataLoaded() const { return m_dataFiles->isDataLoaded(); }
    // Blocks until the data is in, when its read is still under way.
    void awaitData() { m_dataFiles->awaitData(); }

    // Set by the application at launch; opens the release notes.
    std::function<void()> showWhatsNewAfterUpdate;

    // Task operations: each applies one rule of the task list and saves "tasks.json".
    void addTask(const QString& title) { m_taskOperations->add(title); }
    // Flips the done flag now and re-sorts the list after a short delay; a toggle within the
    // delay postpones the re-sort, so several quick toggles move the rows once.
    void toggleTask(const QUuid& id) { m_taskOperations->toggle(id); }
    void moveTasks(const std::set<qsizetype>& offsets, qsizetype destination)
    {
        m_taskOperations->move(offsets, destination);
    }
    void renameTask(const QUuid& id, const QString& title) { m_taskOperations->rename(id, title); }
    void setEstimate(const QUuid& id, qint64 count) { m_taskOperations->setEstimate(id, count); }
    // Forgets the task as the current one first.
    void deleteTask(const QUuid& id);
    // Leaves currentTaskID alone, even when it named a removed task.
    void clearCompletedTasks() { m_taskOperations->clearCompleted(); }
    // Removes tasks completed before the current day when automatic clearing is on.
    void rollOverDay() { m_taskOperations->rollOverDay(); }

    // Derived from the history and the settings on every read; announced when an input changes.
    StreakResult streak() const { return m_figures->streak(); }
    qint64 todayMinutes() const { return m_figures->todayMinutes(); }
    std::optional<double> todayFocusScore() const { return m_figures->todayFocusScore(); }

    // The focus and music services; null when the environment made none.
    FocusAids* focusAids() { return m_aids.get(); }
    // The services behind it, for the views; null without them (or with a stand-in).
    MusicController* music() { return m_aids ? m_aids->music() : nullptr; }
    FocusGuard* focusGuard() { return m_aids ? m_aids->focusGuard() : nullptr; }
    FocusModeController* focusMode() { return m_aids ? m_aids->focusMode() : nullptr; }
    CalendarWatcher* calendar() { return m_aids ? m_aids->calendar() : nullptr; }
    AppCatalog* appCatalog() { return m_aids ? m_aids->appCatalog() : nullptr; }
    // App icons and the installed test on that catalog, cached for the whole process.
    AppIdentity& appIdentity() { return *m_appIdentity; }

    // Whether the running focus phase was shortened to end before a calendar event.
    bool sessionWasShortened() const { return m_focus->sessionWasShortened(); }

    // Brings the timer and the day's figures up to the clock; the ticker, a wake and the
    // popover's opening call it.
    void tick() { m_ticker->tick(); }
    // What the views on screen need of the running clock: while a phase runs the ticker wakes
    // for the next change of it that shows (each second while the seconds show, else each step
    // of the tray's dial) and at the phase's end.
    ClockDemand& clockDemand() { return m_ticker->clockDemand(); }

    // What a backup operation reports, on the main thread: none when it worked, else the words
    // the user reads. Dropped when its context object is gone by then.
    using Outcome = DataBackups::Outcome;

    // The current data as a backup document.
    PendrilBackup makeBackup() const { return m_backups->makeBackup(); }
    // One backup per day, named after the statistics' day; skipped while damaged data is
    // unrecovered or when there is no data at all. Written by the worker. A failed one is logged
    // once and tried again after a wait that doubles while it keeps failing; calls meanwhile
    // (each opening of the popover) do nothing.
    void backUpDaily() { m_backups->backUpDaily(); }
    // Gives the memory the start-up's reading and writing freed back to the system, once the
    // work handed to the worker until now is done.
    void returnFreedMemory() { m_dataFiles->returnFreedMemory(); }
    // Brings a checked backup in after a safety copy of the current data, written by the worker;
    // a running phase is reset first. When the safety copy cannot be written nothing changes, and
    // `done` gets "Pendril couldn't save a copy of your current data first, so nothing was
    // changed."
    void importBackup(const PendrilBackup& backup, ImportMode mode,
                      BackupManager::SafetyReason reason, QObject* context, Outcome done);
    // Empties the session history after a safety copy, written by the worker; nothing changes
    // when the copy cannot be written.
    void resetStatistics(QObject* context, Outcome done);
    // Writes the current data as a backup document to the path, on the worker.
    void exportBackup(const QString& path, QObject* context, Outcome done)
    {
        m_backups->exportBackup(path, context, std::move(done));
    }
    // The backups of the folder, newest export first, listed by the worker after the work handed
    // to it before; attach a continuation with a context object (QFuture::then).
    QFuture<QList<BackupManager::Entry>> loadBackups() { return m_backups->loadBackups(); }
    // Opens the release notes once after the program's version grew.
    void showWhatsNewIfUpdated();

signals:
    void tasksChanged(pendril::TaskListChange change);
    void sessionsChanged();
    void currentTaskIDChanged();
    // The chosen task, its title or its done flag may have changed.
    void currentTaskChanged();
    void saveErrorChanged();
    void backupErrorChanged();
    void recoveryNoticeChanged();
    void windowPaneChanged();
    void streakChanged();
    void todayMinutesChanged();
    void todayFocusScoreChanged();
    // The data files have been read and recovered; the lists hold what they hold.
    void dataLoaded();

private:
    void migrateFromLegacy();
    // Records what a replace of the data makes of it before its first write; the text the user
    // reads when that could not be done.
    std::optional<QString> recordReplace(const PendrilBackup& result,
                                         BackupManager::SafetyReason reason);
    // Takes in what the data files gave, once they are read and recovered.
    void receiveData(DataFiles::Contents contents);

    void handle(const TimerEvent& event);
    void celebrate(Phase phase);
    void applyAppearance();
    void wireSettings();

    // Keeps the task list, announces a real change, then saves.
    void storeTasks(TaskList tasks, TaskListChange change);

    // Where this run may not write the data folder, the file operations that keep it as it is,
    // which the environment's then are. Made before the environment, whose stores hold on to it.
    std::unique_ptr<FileSystem> m_keptDataFolder;
    AppEnvironment m_environment;
    std::shared_ptr<Scheduler> m_scheduler;
    std::shared_ptr<Worker> m_worker;
    std::unique_ptr<Updater> m_updater;
    std::unique_ptr<Notifier> m_notifier;
    std::unique_ptr<DataFiles> m_dataFiles;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<TimerEngine> m_engine;
    std::unique_ptr<FocusAids> m_aids;
    std::unique_ptr<AppIdentity> m_appIdentity;

    TaskList m_tasks;
    QList<FocusSession> m_sessions;
    std::optional<QUuid> m_currentTaskID;
    Pane m_windowPane = Pane::statistics;
    // A failed daily backup was notified and hasn't been written since.
    bool m_backupProblemNoticed = false;

    // Made after the state they read, so that they go first.
    std::unique_ptr<DataBackups> m_backups;
    std::unique_ptr<TaskOperations> m_taskOperations;
    std::unique_ptr<TodayFigures> m_figures;
    std::unique_ptr<Ticker> m_ticker;
    std::unique_ptr<FocusCoordinator> m_focus;
};

} // namespace pendril
