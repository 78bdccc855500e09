#include "AppModel.h"

#include "core/records/Changelog.h"
#include "core/storage/LegacyMigration.h"
#include "core/storage/ReadOnlyFolder.h"
#include "core/text/IdText.h"

#include <QCoreApplication>
#include <QPointer>

namespace pendril {

namespace {

const QString currentTaskIDKey = QStringLiteral("currentTaskID");
const QString lastSeenVersionKey = QStringLiteral("lastSeenVersion");

// Where the run may not write its data folder, the file operations that keep it as it is.
std::unique_ptr<FileSystem> keepDataFolder(const AppEnvironment& environment)
{
    if (!environment.dataLockProblem) {
        return nullptr;
    }
    return std::make_unique<ReadOnlyFolder>(
        *environment.files, environment.dataDirectory,
        QStringLiteral("Pendril doesn't write its data folder in this run"));
}

AppEnvironment withFiles(AppEnvironment environment, const FileSystem* files)
{
    if (files) {
        environment.files = files;
    }
    return environment;
}

} // namespace

AppModel::AppModel(AppEnvironment environment, QObject* parent)
    : QObject(parent)
    , m_keptDataFolder(keepDataFolder(environment))
    , m_environment(withFiles(std::move(environment), m_keptDataFolder.get()))
    , m_scheduler(m_environment.scheduler ? m_environment.scheduler
                                          : std::shared_ptr<Scheduler>(makeSystemScheduler()))
    , m_worker(m_environment.worker ? m_environment.worker
                                    : std::shared_ptr<Worker>(makeInlineWorker()))
{
    const AppEnvironment& env = m_environment;
    m_updater = std::make_unique<Updater>(env.bundle, env.makeUpdaterBackend);
    m_notifier = std::make_unique<Notifier>(
        env.makeNotificationCenter ? env.makeNotificationCenter() : nullptr, env.clock);
    m_dataFiles = std::make_unique<DataFiles>(
        m_environment, *m_scheduler, *m_worker, *m_notifier,
        [this](DataFiles::Contents contents) { receiveData(std::move(contents)); }, this);
    connect(m_dataFiles.get(), &DataFiles::saveErrorChanged, this, &AppModel::saveErrorChanged);
    connect(m_dataFiles.get(), &DataFiles::recoveryNoticeChanged, this,
            &AppModel::recoveryNoticeChanged);
    // What waits to be written is written before the program ends.
    if (const QCoreApplication* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, &AppModel::flushSaves);
    }

    // Before anything reads the settings or the data files, so that what the older product left
    // takes effect in this launch.
    migrateFromLegacy();

    m_settings = std::make_unique<AppSettings>(*env.defaults);
    const AppSettings* settings = m_settings.get();
    m_engine =
        std::make_unique<TimerEngine>([settings] { return settings->timerConfig(); }, env.clock);
    // The music, focus guard, Do Not Disturb and calendar services, in that order, on the same
    // settings.
    if (env.makeFocusAids) {
        m_aids = env.makeFocusAids(*m_settings);
    }
    m_appIdentity = std::make_unique<AppIdentity>(appCatalog());
    m_backups = std::make_unique<DataBackups>(
        m_environment, *m_scheduler, *m_worker, *m_dataFiles, *m_settings,
        DataBackups::Data{m_tasks, m_sessions, m_currentTaskID}, m_dataFiles->backupsFolder(),
        this);
    // A failed daily backup is said like a failed save: once when it begins, withdrawn once a
    // later one is written.
    connect(m_backups.get(), &DataBackups::backupProblemChanged, this, [this] {
        const std::optional<QString>& problem = m_backups->backupProblem();
        if (problem && !m_backupProblemNoticed) {
            m_notifier->notifyBackupProblem(*problem);
        } else if (!problem && m_backupProblemNoticed) {
            m_notifier->withdrawBackupProblem();
        }
        m_backupProblemNoticed = problem.has_value();
        emit backupErrorChanged();
    });

    std::optional<QUuid> storedID;
    if (const auto stored = env.defaults->value(currentTaskIDKey)) {
        if (const QString* text = std::get_if<QString>(&*stored)) {
            storedID = IdText::parse(*text);
        }
    }
    // Written back at once: in the one id form, or removed when it was no id.
    setCurrentTaskID(storedID);

    // Callbacks handed out hold the model weakly: they do nothing once it is gone.
    const QPointer<AppModel> self(this);
    m_engine->setOnEvent([self](const TimerEvent& event) {
        if (self) {
            self->handle(event);
        }
    });
    wireSettings();
    m_engine->setAdjustDuration([self](Phase phase, double seconds) {
        return self ? self->m_focus->fittedDuration(phase, seconds) : seconds;
    });
    m_focus = std::make_unique<FocusCoordinator>(
        *m_engine, *m_settings, m_aids.get(), *m_notifier, env.clock,
        [this] { return currentTask(); }, this);

    m_figures =
        std::make_unique<TodayFigures>(m_sessions, *m_settings, env.clock, env.calendar, this);
    connect(m_figures.get(), &TodayFigures::streakChanged, this, &AppModel::streakChanged);
    connect(m_figures.get(), &TodayFigures::todayMinutesChanged, this,
            &AppModel::todayMinutesChanged);
    connect(m_figures.get(), &TodayFigures::todayFocusScoreChanged, this,
            &AppModel::todayFocusScoreChanged);
    m_ticker = std::make_unique<Ticker>(*m_engine, *m_settings, env.clock, env.calendar,
                                        env.systemEvents.get(), this);
    connect(m_ticker.get(), &Ticker::dayBegan, m_figures.get(), &TodayFigures::announce);
    // Notifications that fell due while the machine slept show.
    connect(m_ticker.get(), &Ticker::woke, m_notifier.get(), &Notifier::systemDidWake);

    m_taskOperations = std::make_unique<TaskOperations>(
        m_tasks, [this] { awaitData(); },
        [this](TaskList tasks, TaskListChange change) { storeTasks(std::move(tasks), change); },
        *m_settings, env.clock, env.calendar, env.systemServices.get());

    if (m_settings->notificationsEnabled() || reactsToDrift(m_settings->focusGuardMode())) {
        m_notifier->requestAuthorization();
    }

    QMetaObject::invokeMethod(this, &AppModel::applyAppearance, Qt::QueuedConnection);

    // The history is the largest thing the program reads: the worker reads it once the event
    // loop runs, when the tray is up, so the tray never waits for it.
    if (m_environment.worker) {
        QMetaObject::invokeMethod(m_dataFiles.get(), &DataFiles::loadData, Qt::QueuedConnection);
    } else {
        m_dataFiles->loadData();
    }
}

AppModel::~AppModel()
{
    flushSaves();
    // The defaults may outlive the model: they write by themselves again.
    m_environment.defaults->deferSaves({});
}

void AppModel::flushSaves()
{
    m_dataFiles->flushSaves(m_tasks, m_sessions);
}

void AppModel::migrateFromLegacy()
{
    if (m_environment.legacy) {
        LegacyMigration::migrateOnce(*m_environment.legacy, m_environment.dataDirectory,
                                     AppSettings::persistedKeys() + QStringList{currentTaskIDKey},
                                     *m_environment.defaults);
    }
}

void AppModel::receiveData(DataFiles::Contents contents)
{
    // The files hold these lists already: stored without a save.
    m_tasks = std::move(contents.tasks);
    m_sessions = std::move(contents.sessions);
    // A replace an earlier run did not finish: the lists are its own and are being saved; the
    // current task and settings it brought in follow.
    if (contents.finished) {
        setCurrentTaskID(contents.finished->currentTaskID);
        m_settings->importValues(contents.finished->settings);
        m_dataFiles->replaceApplied();
    }

    m_backups->backUpBeforeUpdate();
    if (m_taskOperations->removeStale(m_tasks)) {
        m_dataFiles->saveTasks(m_tasks);
    }

    // Whatever shows the data learns of it once, now.
    if (!m_tasks.items().isEmpty()) {
        emit tasksChanged({TaskListChange::Kind::replaced, false});
        emit currentTaskChanged();
    }
    if (!m_sessions.isEmpty()) {
        emit sessionsChanged();
        m_figures->announce();
    }
    emit dataLoaded();
}

// MARK: stored state

void AppModel::setTasks(const TaskList& tasks)
{
    storeTasks(tasks, {TaskListChange::Kind::replaced, false});
}

void AppModel::storeTasks(TaskList tasks, TaskListChange change)
{
    awaitData();
    const bool changed = tasks != m_tasks;
    m_tasks = std::move(tasks);
    if (changed) {
        emit tasksChanged(change);
        emit currentTaskChanged();
    }
    m_dataFiles->saveTasks(m_tasks);
}

void AppModel::setSessions(const QList<FocusSession>& sessions)
{
    awaitData();
    const bool changed = sessions != m_sessions;
    m_sessions = sessions;
    if (changed) {
        emit sessionsChanged();
        m_figures->announce();
    }
    m_dataFiles->saveSessions(m_sessions);
}

void AppModel::setCurrentTaskID(const std::optional<QUuid>& id)
{
    const bool changed = id != m_currentTaskID;
    m_currentTaskID = id;
    if (id) {
        m_environment.defaults->setValue(currentTaskIDKey, IdText::format(*id));
    } else {
        m_environment.defaults->remove(currentTaskIDKey);
    }
    if (changed) {
        emit currentTaskIDChanged();
        emit currentTaskChanged();
    }
}

std::optional<TaskItem> AppModel::currentTask() const
{
    if (!m_currentTaskID) {
        return std::nullopt;
    }
    std::optional<TaskItem> task = m_tasks[*m_currentTaskID];
    if (!task || task->isDone) {
        return std::nullopt;
    }
    return task;
}

void AppModel::setWindowPane(Pane pane)
{
    if (pane == m_windowPane) {
        return;
    }
    m_windowPane = pane;
    emit windowPaneChanged();
}

// MARK: task operations

void AppModel::deleteTask(const QUuid& id)
{
    if (m_currentTaskID == id) {
        setCurrentTaskID(std::nullopt);
    }
    m_taskOperations->remove(id);
}

void AppModel::handle(const TimerEvent& event)
{
    // Linux does not throttle a background timer, so no system activity is held while a phase
    // runs.
    m_focus->scheduleFocusModeSync();
    FocusAids* aids = m_aids.get();
    const AppSettings& settings = *m_settings;

    if (const auto* started = event.as<TimerEvent::Started>()) {
        if (settings.notificationsEnabled()) {
            m_notifier->schedule(started->phase, started->end);
        }
        if (started->phase == Phase::focus) {
            if (aids) {
                aids->focusStarted();
            }
            m_focus->warnAboutMeeting(started->end);
            if (aids && settings.autoPlayMusic()) {
                aids->playMusic();
            }
        } else if (aids && settings.pauseMusicOnBreaks()) {
            aids->pauseMusic();
        }
    } else if (event.as<TimerEvent::Paused>()) {
        m_notifier->cancelPhaseEnd();
        m_notifier->cancelMeetingHeadsUp();
        if (aids) {
            aids->focusPaused();
            if (settings.autoPlayMusic()) {
                aids->pauseMusic();
            }
        }
    } else if (const auto* finished = event.as<TimerEvent::Finished>()) {
        // The session goes into the whole history, and credits a task of the whole list.
        awaitData();
        m_notifier->cancelMeetingHeadsUp();
        FocusSession session = finished->session;
        if (session.phase == Phase::focus) {
            session.apps = aids ? aids->finishFocus() : std::nullopt;
            if (const std::optional<TaskItem> task = currentTask()) {
                session.taskID = task->id;
                m_taskOperations->creditPomodoro(task->id);
            }
        }
        setSessions(m_sessions + QList<FocusSession>{session});
        celebrate(session.phase);
    } else if (const auto* interrupted = event.as<TimerEvent::Interrupted>()) {
        awaitData();
        m_notifier->cancelPhaseEnd();
        m_notifier->cancelMeetingHeadsUp();
        const std::optional<QList<AppUsage>> apps = aids ? aids->finishFocus() : std::nullopt;
        if (!interrupted->session) {
            return;
        }
        FocusSession session = *interrupted->session;
        if (session.phase != Phase::focus || session.actualSeconds < minimumInterruptedSeconds) {
            return;
        }
        const std::optional<TaskItem> task = currentTask();
        session.taskID = task ? std::optional(task->id) : std::nullopt;
        session.apps = apps;
        setSessions(m_sessions + QList<FocusSession>{session});
    } else if (const auto* changed = event.as<TimerEvent::PhaseChanged>()) {
        if (aids && changed->phase != Phase::focus && settings.pauseMusicOnBreaks()) {
            aids->pauseMusic();
        }
    }
}

void AppModel::wireSettings()
{
    // The focus aids' settings are the coordinator's to pass on.
    AppSettings& settings = *m_settings;
    const QPointer<AppModel> self(this);
    settings.onAppearanceChange = [self] {
        if (self) {
            self->applyAppearance();
        }
    };
    settings.onNotificationsChange = [self] {
        if (self && self->m_settings->notificationsEnabled()) {
            self->m_notifier->requestAuthorization();
        }
    };
}

void AppModel::celebrate(Phase phase)
{
    if (m_settings->playEndSound() && m_environment.systemServices) {
        m_environment.systemServices->play(phase == Phase::focus
                                               ? SystemServices::Sound::focusEnded
                                               : SystemServices::Sound::breakEnded);
    }
}

void AppModel::applyAppearance()
{
    if (!m_environment.systemServices) {
        return;
    }
    switch (m_settings->appearance()) {
    case AppearanceMode::system:
        m_environment.systemServices->setColorScheme(SystemServices::ColorScheme::system);
        break;
    case AppearanceMode::light:
        m_environment.systemServices->setColorScheme(SystemServices::ColorScheme::light);
        break;
    case AppearanceMode::dark:
        m_environment.systemServices->setColorScheme(SystemServices::ColorScheme::dark);
        break;
    }
}

// MARK: backups

void AppModel::importBackup(const PendrilBackup& backup, ImportMode mode,
                            BackupManager::SafetyReason reason, QObject* context, Outcome done)
{
    m_backups->afterSafetyCopy(
        reason, context, std::move(done), [this, backup, mode, reason]() -> std::optional<QString> {
            // What the data becomes, recorded before the first file is written, so that a replace
            // cut short is finished at the next start.
            const auto result = [&] {
                if (mode == ImportMode::replace) {
                    const bool held =
                        backup.currentTaskID && backup.tasks[*backup.currentTaskID].has_value();
                    return PendrilBackup(
                        backup.appVersion, m_environment.clock(), backup.tasks, backup.sessions,
                        held ? backup.currentTaskID : std::nullopt, backup.settings);
                }
                const PendrilBackup::Merged merged = backup.merged(m_tasks, m_sessions);
                return PendrilBackup(backup.appVersion, m_environment.clock(), merged.tasks,
                                     merged.sessions, m_currentTaskID, {});
            };
            if (std::optional<QString> failure = recordReplace(result(), reason)) {
                return failure;
            }
            // The reset reports the interrupted phase before anything below, so a focus phase
            // that ran long enough is in the history first; a merge keeps it, so its record is
            // made again.
            if (!m_engine->isIdle()) {
                const qsizetype before = m_sessions.size();
                m_engine->reset();
                if (mode == ImportMode::merge && m_sessions.size() != before) {
                    if (std::optional<QString> failure = recordReplace(result(), reason)) {
                        m_dataFiles->replaceApplied();
                        return failure;
                    }
                }
            }
            const PendrilBackup applied = result();
            setTasks(applied.tasks);
            setSessions(applied.sessions);
            if (mode == ImportMode::replace) {
                setCurrentTaskID(applied.currentTaskID);
                m_settings->importValues(applied.settings);
            }
            m_dataFiles->replaceApplied();
            m_dataFiles->clearRecoveryState();
            return std::nullopt;
        });
}

std::optional<QString> AppModel::recordReplace(const PendrilBackup& result,
                                               BackupManager::SafetyReason reason)
{
    if (std::optional<QString> failure = m_dataFiles->recordReplace(result, reason)) {
        return QStringLiteral("Pendril couldn't make a note of the change before making it, so "
                              "nothing was changed: ") +
               *failure;
    }
    return std::nullopt;
}

void AppModel::resetStatistics(QObject* context, Outcome done)
{
    // Tasks, the current task, the settings and a running timer stay as they are.
    m_backups->afterSafetyCopy(
        BackupManager::SafetyReason::reset, context, std::move(done),
        [this]() -> std::optional<QString> {
            const PendrilBackup result(
                m_environment.bundle.shortVersion.value_or(QStringLiteral("unknown")),
                m_environment.clock(), m_tasks, {}, m_currentTaskID, {});
            if (std::optional<QString> failure =
                    recordReplace(result, BackupManager::SafetyReason::reset)) {
                return failure;
            }
            setSessions({});
            m_dataFiles->replaceApplied();
            return std::nullopt;
        });
}

void AppModel::showWhatsNewIfUpdated()
{
    const std::optional<QString>& version = m_environment.bundle.shortVersion;
    if (!version) {
        return;
    }
    const std::optional<QString> last = m_environment.defaults->text(lastSeenVersionKey);
    m_environment.defaults->setValue(lastSeenVersionKey, *version);
    if (last) {
        if (Changelog::compare(*version, *last) != std::strong_ordering::greater) {
            return;
        }
    } else if (!m_dataFiles->hadDataAtLaunch()) {
        return;
    }
    if (!m_environment.hasReleaseNotes || !m_environment.hasReleaseNotes()) {
        return;
    }
    if (showWhatsNewAfterUpdate) {
        showWhatsNewAfterUpdate();
    }
}

} // namespace pendril
