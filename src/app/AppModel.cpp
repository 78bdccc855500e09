#include "AppModel.h"

#include "SaveLoss.h"
#include "core/base/Log.h"
#include "core/json/JsonError.h"
#include "core/records/Changelog.h"
#include "core/stats/FocusScore.h"
#include "core/stats/Stats.h"
#include "core/storage/LegacyMigration.h"
#include "core/storage/ReadOnlyFolder.h"
#include "core/text/IdText.h"
#include "core/time/DayKey.h"
#include "core/time/LocaleFormat.h"
#include "core/timer/SessionFit.h"
#include "platform/MemoryTrim.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QPromise>

#include <algorithm>
#include <cmath>

namespace pendril {

namespace {

const QString currentTaskIDKey = QStringLiteral("currentTaskID");
const QString migratedKey = QStringLiteral("migratedFromVask");
const QString lastRunBuildKey = QStringLiteral("lastRunBuild");
const QString lastSeenVersionKey = QStringLiteral("lastSeenVersion");
const QString tasksFile = QStringLiteral("tasks.json");
const QString sessionsFile = QStringLiteral("sessions.json");

bool legacyMigrationDone(const Defaults& defaults)
{
    const std::optional<DefaultsValue> done = defaults.value(migratedKey);
    return done && std::holds_alternative<bool>(*done) && std::get<bool>(*done);
}

QString inFolder(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('/') + name;
}

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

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

// The moment in the user's locale: the abbreviated date and the short time.
QString localTimeText(const QDateTime& moment, const Calendar& calendar)
{
    return LocaleFormat::abbreviatedDateTime(calendar.local(moment), QLocale());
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
    , m_saves(*m_scheduler, *m_worker)
    , m_taskStore(inFolder(m_environment.dataDirectory, tasksFile), *m_environment.files,
                  m_environment.clock, m_environment.calendar)
    , m_sessionStore(inFolder(m_environment.dataDirectory, sessionsFile), *m_environment.files,
                     m_environment.clock, m_environment.calendar)
{
    const AppEnvironment& env = m_environment;
    connect(&m_saves, &PendingSaves::problemChanged, this, &AppModel::saveErrorChanged);
    // The data section shows the problem only when the user opens it: the desktop says it once
    // it begins, and again once it is over.
    connect(&m_saves, &PendingSaves::problemChanged, this, &AppModel::noticeSaveProblem);
    // What waits to be written is written before the program ends.
    if (const QCoreApplication* application = QCoreApplication::instance()) {
        connect(application, &QCoreApplication::aboutToQuit, this, &AppModel::flushSaves);
    }
    saveDefaultsWithData();

    m_updater = std::make_unique<Updater>(env.bundle, env.makeUpdaterBackend);
    m_backups =
        std::make_unique<BackupManager>(inFolder(env.dataDirectory, QStringLiteral("Backups")),
                                        env.clock, env.calendar, *env.files);
    m_notifier = std::make_unique<Notifier>(
        env.makeNotificationCenter ? env.makeNotificationCenter() : nullptr, env.clock);

    // Before anything reads the settings or the data files, so that what the older product left
    // takes effect in this launch.
    migrateFromLegacy();

    if (const auto unreadable = env.defaults->unreadableAtOpening()) {
        m_settingsNotice =
            unreadable->keptAs
                ? QStringLiteral("Pendril couldn't read its settings file, so it started with the "
                                 "default settings. The file was kept in the settings folder as ") +
                      *unreadable->keptAs + QLatin1Char('.')
                : QStringLiteral("Pendril couldn't read its settings file, so it started with the "
                                 "default settings and won't save over the file. Move it out of "
                                 "the settings folder and relaunch.");
    }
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
        return self ? self->fittedDuration(phase, seconds) : seconds;
    });
    wireFocusGuard();
    startTicker();
    observeWake();
    connectDerivedValues();

    m_reorderTimer.setSingleShot(true);
    m_reorderTimer.setInterval(reorderDelayMs);
    connect(&m_reorderTimer, &QTimer::timeout, this, &AppModel::reorderAfterToggle);

    if (m_settings->notificationsEnabled() || reactsToDrift(m_settings->focusGuardMode())) {
        m_notifier->requestAuthorization();
    }

    QMetaObject::invokeMethod(this, &AppModel::applyAppearance, Qt::QueuedConnection);

    // The history is the largest thing the program reads: the worker reads it once the event
    // loop runs, when the tray is up, so the tray never waits for it.
    if (m_environment.worker) {
        QMetaObject::invokeMethod(this, &AppModel::loadData, Qt::QueuedConnection);
    } else {
        loadData();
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
    m_saves.finish();
    m_worker->waitForIdle();
    // Whatever still isn't on disk is lost with the process: the journal says what it was.
    for (const QString& name : m_saves.unsaved()) {
        const QString lost = describeLoss(name);
        const QString line =
            QStringLiteral("quit without saving ") + name + QStringLiteral("; lost: ") + lost;
        if (!lost.isEmpty() && !m_loggedLosses.contains(line)) {
            m_loggedLosses << line;
            Log::line(line);
        }
    }
}

QString AppModel::describeLoss(const QString& name) const
{
    // What the file holds: the list as it was last saved (nothing for a missing file), or none
    // when it cannot be read.
    const auto onDisk = [this](const QString& path) -> std::optional<QByteArray> {
        try {
            if (!m_environment.files->exists(path)) {
                return QByteArray();
            }
            return m_environment.files->read(path, JSONStoreBase::maxFileSize);
        } catch (const FileError&) {
            return std::nullopt;
        }
    };
    if (name == tasksFile) {
        std::optional<TaskList> saved;
        if (const auto bytes = onDisk(m_taskStore.url())) {
            try {
                saved = bytes->isEmpty() ? TaskList() : JsonForm<TaskList>::fromText(*bytes);
            } catch (const JsonError&) {
            }
        }
        return SaveLoss::tasks(saved, m_tasks);
    }
    if (name == sessionsFile) {
        std::optional<QList<FocusSession>> saved;
        if (const auto bytes = onDisk(m_sessionStore.url())) {
            try {
                saved = bytes->isEmpty()
                            ? QList<FocusSession>()
                            : LossyArray<FocusSession>::fromText(*bytes, name).elements;
            } catch (const JsonError&) {
            }
        }
        return SaveLoss::sessions(saved, m_sessions, m_environment.calendar);
    }
    return QStringLiteral("the settings changed since they were last saved");
}

void AppModel::noticeSaveProblem()
{
    if (!m_notifier) {
        return;
    }
    const std::optional<QString>& problem = m_saves.problem();
    if (problem && !m_saveProblemNoticed) {
        m_saveProblemNoticed = true;
        m_notifier->notifySaveProblem(*problem, m_saves.isRetrying());
    } else if (!problem && m_saveProblemNoticed) {
        m_saveProblemNoticed = false;
        m_notifier->notifySavedAfterAll();
    }
}

void AppModel::loadData()
{
    if (m_loading || m_dataLoaded) {
        return;
    }
    auto loaded = std::make_shared<Loaded>();
    m_loading = loaded;
    m_worker->post(
        [loaded, tasks = m_taskStore, sessions = m_sessionStore, backups = m_backups->directory(),
         data = m_environment.dataDirectory, files = m_environment.files,
         keep = m_environment.dataLockProblem.has_value(), clock = m_environment.clock] {
            // What saves cut short by a crash left behind: only this process writes there, unless
            // it couldn't lock the folder (then another may be saving there now).
            for (const QString& folder : keep ? QStringList() : QStringList{data, backups}) {
                try {
                    files->removeStrayTemporaries(folder);
                } catch (const FileError&) {
                    // A folder that cannot be listed is the read's to report.
                }
            }
            loaded->tasks = tasks.read();
            loaded->sessions = sessions.readLossy();
            // The recovery's backups are whole documents: read here too, never on the main
            // thread.
            if (loaded->tasks->unreadable() || loaded->sessions->unreadable()) {
                loaded->backups = BackupManager::readEntries(backups, *files, clock);
            }
        },
        this,
        [this, loaded] {
            if (m_loading == loaded) {
                receiveData(*loaded);
            }
        });
}

void AppModel::awaitData()
{
    if (m_dataLoaded) {
        return;
    }
    loadData();
    m_worker->waitForIdle();
    if (const std::shared_ptr<Loaded> loaded = m_loading) {
        receiveData(*loaded);
    }
}

void AppModel::receiveData(const Loaded& loaded)
{
    m_loading.reset();
    const TaskStore::LoadResult& tasks = *loaded.tasks;
    const SessionStore::LoadResult& sessions = *loaded.sessions;
    // Loading never writes a file.
    if (const auto* result = tasks.loaded()) {
        m_tasks = result->value;
    }
    if (const auto* result = sessions.loaded()) {
        m_sessions = result->value;
    }
    // A file whose only copy of some data is the file itself is never written over, whether it
    // could not be read at all or only partly with no copy kept.
    if (tasks.mustNotOverwrite()) {
        m_lockedFiles.insert(m_taskStore.url());
    }
    if (sessions.mustNotOverwrite()) {
        m_lockedFiles.insert(m_sessionStore.url());
    }
    m_dataLoaded = true;
    recoverDamagedFiles(tasks, sessions, loaded.backups);
    m_hadDataAtLaunch = !m_tasks.items().isEmpty() || !m_sessions.isEmpty();

    backUpBeforeUpdate();
    if (removeStaleTasks(m_tasks)) {
        persist(m_tasks, m_taskStore);
    }

    // Whatever shows the data learns of it once, now.
    if (!m_tasks.items().isEmpty()) {
        emit tasksChanged({TaskListChange::Kind::replaced, false});
        emit currentTaskChanged();
    }
    if (!m_sessions.isEmpty()) {
        emit sessionsChanged();
        announceStats();
    }
    emit dataLoaded();
}

void AppModel::saveDefaultsWithData()
{
    const std::weak_ptr<Defaults> defaults = m_environment.defaults;
    const QPointer<AppModel> self(this);
    m_environment.defaults->deferSaves([self, defaults](const QString& fileName) {
        if (!self) {
            return;
        }
        // The snapshot of the settings is taken at the flush, on the main thread; the worker
        // writes it.
        self->m_saves.markLive(fileName, [defaults]() -> PendingSaves::Write {
            const std::shared_ptr<Defaults> store = defaults.lock();
            return store ? store->takeSave() : PendingSaves::Write();
        });
        // Many settings change at once (an import, a slider's steps): one write for them all.
        self->m_saves.flushSoon();
    });
}

void AppModel::moveLegacyData(const AppEnvironment::Legacy& legacy, const QString& dataDirectory,
                              const Defaults& defaults)
{
    if (!legacyMigrationDone(defaults)) {
        LegacyMigration::moveDataDirectory(legacy.dataDirectory, dataDirectory);
    }
}

void AppModel::migrateFromLegacy()
{
    if (!m_environment.legacy) {
        return;
    }
    Defaults& defaults = *m_environment.defaults;
    if (legacyMigrationDone(defaults)) {
        return;
    }
    moveLegacyData(*m_environment.legacy, m_environment.dataDirectory, defaults);
    if (m_environment.legacy->openDefaults) {
        if (const std::unique_ptr<Defaults> old = m_environment.legacy->openDefaults()) {
            LegacyMigration::copyDefaults(
                AppSettings::persistedKeys() + QStringList{currentTaskIDKey}, *old, defaults);
        }
    }
    defaults.setValue(migratedKey, true);
}

void AppModel::recoverDamagedFiles(const TaskStore::LoadResult& tasks,
                                   const SessionStore::LoadResult& sessions,
                                   const QList<BackupManager::Entry>& entries)
{
    QStringList parts;
    if (tasks.unreadable()) {
        parts << QStringLiteral("tasks");
    }
    if (sessions.unreadable()) {
        parts << QStringLiteral("focus history");
    }
    if (parts.isEmpty()) {
        return;
    }
    const QString joined = parts.join(QStringLiteral(" and "));
    if (entries.isEmpty()) {
        m_unrecoveredData = true;
        setRecoveryNotice(QStringLiteral("Pendril couldn't read your ") + joined +
                          QStringLiteral(", and there was no backup to restore. The damaged file "
                                         "was kept in the data folder."));
        return;
    }
    // Announced with the rest of the data once it is all in.
    const PendrilBackup& newest = entries.constFirst().backup;
    if (tasks.unreadable()) {
        m_tasks = newest.tasks;
        persist(m_tasks, m_taskStore);
    }
    if (sessions.unreadable()) {
        m_sessions = newest.sessions;
        persist(m_sessions, m_sessionStore);
    }
    setRecoveryNotice(QStringLiteral("Pendril couldn't read your ") + joined +
                      QStringLiteral(", so it restored them from the backup of ") +
                      localTimeText(newest.exportedAt, m_environment.calendar) + QLatin1Char('.'));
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
    persist(m_tasks, m_taskStore);
}

void AppModel::changeTasks(TaskListChange change, const std::function<void(TaskList&)>& edit)
{
    awaitData();
    TaskList edited = m_tasks;
    edit(edited);
    storeTasks(std::move(edited), change);
}

void AppModel::setSessions(const QList<FocusSession>& sessions)
{
    awaitData();
    const bool changed = sessions != m_sessions;
    m_sessions = sessions;
    if (changed) {
        emit sessionsChanged();
        announceStats();
    }
    persist(m_sessions, m_sessionStore);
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

void AppModel::setRecoveryNotice(const std::optional<QString>& notice)
{
    if (notice == m_recoveryNotice) {
        return;
    }
    m_recoveryNotice = notice;
    emit recoveryNoticeChanged();
}

QString AppModel::lockedFileText(const QString& fileName)
{
    return QStringLiteral("Pendril couldn't read or set aside ") + fileName +
           QStringLiteral(", so it won't save over it. Move the file out of the data folder and "
                          "relaunch.");
}

QString AppModel::unlockedDataText(const QString& fileName, const QString& problem)
{
    return QStringLiteral("Pendril couldn't lock its data folder (") + problem +
           QStringLiteral("), so it won't save ") + fileName +
           QStringLiteral(" in this run: another Pendril could be writing there. Relaunch once "
                          "the folder is fixed.");
}

template <typename Value, typename Store>
void AppModel::persist(const Value& value, const Store& store)
{
    const QString name = fileName(store.url());
    if (m_lockedFiles.contains(store.url())) {
        m_saves.refuse(name, lockedFileText(name));
        return;
    }
    if (const std::optional<QString>& problem = m_environment.dataLockProblem) {
        m_saves.refuse(name, unlockedDataText(name, *problem));
        return;
    }
    // The write holds its own copy of the list; whatever else waits is tried again with it.
    m_saves.mark(name, [store, value] { store.save(value); });
    m_saves.flush();
}

// MARK: task operations

void AppModel::addTask(const QString& title)
{
    const QDateTime now = m_environment.clock();
    changeTasks({TaskListChange::Kind::added, false},
                [&](TaskList& tasks) { tasks.add(title, now); });
}

void AppModel::toggleTask(const QUuid& id)
{
    awaitData();
    const std::optional<TaskItem> task = m_tasks[id];
    if (!task) {
        return;
    }
    const QDateTime now = m_environment.clock();
    changeTasks({TaskListChange::Kind::toggled, false},
                [&](TaskList& tasks) { tasks.setDone(id, !task->isDone, now); });
    // Restarting cancels the pending re-sort: quick toggles re-sort once, after the last.
    m_reorderTimer.start();
}

void AppModel::reorderAfterToggle()
{
    const bool reduceMotion =
        m_environment.systemServices && m_environment.systemServices->reduceMotion();
    changeTasks({TaskListChange::Kind::reorderedAfterToggle, !reduceMotion},
                [](TaskList& tasks) { tasks.normalize(); });
}

void AppModel::moveTasks(const std::set<qsizetype>& offsets, qsizetype destination)
{
    changeTasks({TaskListChange::Kind::moved, false},
                [&](TaskList& tasks) { tasks.move(offsets, destination); });
}

void AppModel::renameTask(const QUuid& id, const QString& title)
{
    changeTasks({TaskListChange::Kind::renamed, false},
                [&](TaskList& tasks) { tasks.rename(id, title); });
}

void AppModel::setEstimate(const QUuid& id, qint64 count)
{
    changeTasks({TaskListChange::Kind::estimated, false},
                [&](TaskList& tasks) { tasks.setEstimate(id, count); });
}

void AppModel::deleteTask(const QUuid& id)
{
    if (m_currentTaskID == id) {
        setCurrentTaskID(std::nullopt);
    }
    changeTasks({TaskListChange::Kind::deleted, true}, [&](TaskList& tasks) { tasks.remove(id); });
}

void AppModel::clearCompletedTasks()
{
    changeTasks({TaskListChange::Kind::cleared, true},
                [](TaskList& tasks) { tasks.clearCompleted(); });
}

void AppModel::rollOverDay()
{
    awaitData();
    TaskList edited = m_tasks;
    if (removeStaleTasks(edited)) {
        storeTasks(std::move(edited), {TaskListChange::Kind::cleared, false});
    }
}

bool AppModel::removeStaleTasks(TaskList& tasks) const
{
    if (!m_settings->autoClearCompletedTasks()) {
        return false;
    }
    const int hour = static_cast<int>(m_settings->dayStartHour());
    const Calendar& calendar = m_environment.calendar;
    const DayKey today(m_environment.clock(), hour, calendar);
    const auto stale = [&](const TaskItem& task) {
        return task.isDone &&
               DayKey(task.completedAt.value_or(DayKey::distantPast()), hour, calendar) < today;
    };
    if (std::none_of(tasks.items().cbegin(), tasks.items().cend(), stale)) {
        return false;
    }
    tasks.removeAll(stale);
    return true;
}

// MARK: derived values

StreakResult AppModel::streak() const
{
    const int hour = static_cast<int>(m_settings->dayStartHour());
    const Calendar& calendar = m_environment.calendar;
    return StreakCalculator::compute(
        Stats::focusMinutesByDay(m_sessions, hour, calendar), m_settings->dailyGoalMinutes(),
        DayKey(m_environment.clock(), hour, calendar), m_settings->streakFreezesEnabled());
}

qint64 AppModel::todayMinutes() const
{
    const int hour = static_cast<int>(m_settings->dayStartHour());
    const Calendar& calendar = m_environment.calendar;
    const auto byDay = Stats::focusMinutesByDay(m_sessions, hour, calendar);
    const auto found = byDay.find(DayKey(m_environment.clock(), hour, calendar));
    return found == byDay.end() ? 0 : found->second;
}

std::optional<double> AppModel::todayFocusScore() const
{
    if (m_settings->focusGuardMode() == FocusGuardMode::off) {
        return std::nullopt;
    }
    const QSet<QString> distracting = m_settings->distractingSet();
    if (distracting.isEmpty()) {
        return std::nullopt;
    }
    const int hour = static_cast<int>(m_settings->dayStartHour());
    const Calendar& calendar = m_environment.calendar;
    const QDateTime since = DayKey(m_environment.clock(), hour, calendar).start(hour, calendar);
    return FocusScore::compute(Stats::appTotals(m_sessions, since), distracting);
}

void AppModel::announceStats()
{
    emit streakChanged();
    emit todayMinutesChanged();
    emit todayFocusScoreChanged();
}

void AppModel::connectDerivedValues()
{
    const AppSettings* settings = m_settings.get();
    connect(settings, &AppSettings::dayStartHourChanged, this, [this] {
        announceStats();
        m_nextDayStart = nextDayStart();
        awaitNextDay();
    });
    connect(settings, &AppSettings::dailyGoalMinutesChanged, this, &AppModel::streakChanged);
    connect(settings, &AppSettings::streakFreezesEnabledChanged, this, &AppModel::streakChanged);
    for (const auto changed :
         {&AppSettings::focusGuardModeChanged, &AppSettings::distractingAppsChanged,
          &AppSettings::distractingSitesChanged}) {
        connect(settings, changed, this, &AppModel::todayFocusScoreChanged);
    }
    m_nextDayStart = nextDayStart();
    awaitNextDay();
}

QDateTime AppModel::nextDayStart() const
{
    const int hour = static_cast<int>(m_settings->dayStartHour());
    const Calendar& calendar = m_environment.calendar;
    return DayKey(m_environment.clock(), hour, calendar).adding(1).start(hour, calendar);
}

// MARK: timer

void AppModel::startTicker()
{
    // Nothing wakes the program without a reason: the ticker runs only while a phase runs, and
    // the day's figures wait for the day's end instead of looking at the clock each second.
    m_ticker.setSingleShot(true);
    m_ticker.setTimerType(Qt::PreciseTimer);
    connect(&m_ticker, &QTimer::timeout, this, &AppModel::tick);
    connect(m_engine.get(), &TimerEngine::statusChanged, this, &AppModel::scheduleTick);
    m_dayChange.setSingleShot(true);
    connect(&m_dayChange, &QTimer::timeout, this, &AppModel::checkDay);
    // What shows changed (the popover opened, the tray's clock came): catch up at once, then wake
    // as the new demand says.
    connect(&m_clockDemand, &ClockDemand::changed, this, [this] {
        if (m_engine->isRunning()) {
            tick();
        }
    });
    scheduleTick();
}

void AppModel::scheduleTick()
{
    const auto* running = std::get_if<TimerEngine::Running>(&m_engine->status());
    if (running == nullptr) {
        m_ticker.stop();
        return;
    }
    const qint64 left = m_environment.clock().msecsTo(running->end);
    const auto duration = qint64(std::llround(m_engine->currentDuration() * 1000));
    m_ticker.start(static_cast<int>(m_clockDemand.msToNextChange(left, duration) + tickLateMs));
}

void AppModel::tick()
{
    m_engine->tick();
    // The day's values change when a new day begins, not with the seconds.
    if (m_environment.clock() >= m_nextDayStart) {
        checkDay();
    }
    scheduleTick();
}

void AppModel::checkDay()
{
    if (m_environment.clock() >= m_nextDayStart) {
        m_nextDayStart = nextDayStart();
        announceStats();
    }
    awaitNextDay();
}

void AppModel::awaitNextDay()
{
    // The timer counts time awake and the wall clock may be set, so it is only a prompt to look
    // at the clock again: a wake checks too, and an early prompt waits anew.
    const qint64 left = m_environment.clock().msecsTo(m_nextDayStart);
    m_dayChange.start(static_cast<int>(std::clamp<qint64>(left, 0, maxDayWaitMs)));
}

void AppModel::handle(const TimerEvent& event)
{
    // Linux does not throttle a background timer, so no system activity is held while a phase
    // runs.
    scheduleFocusModeSync();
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
            warnAboutMeeting(started->end);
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
                changeTasks({TaskListChange::Kind::credited, false},
                            [&](TaskList& tasks) { tasks.creditPomodoro(task->id); });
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

void AppModel::scheduleFocusModeSync()
{
    // One synchronization per turn of the event loop, seeing the state after every event of
    // that turn (a finish, the phase change and the next start arrive together).
    if (m_focusModeSyncPending) {
        return;
    }
    m_focusModeSyncPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_focusModeSyncPending = false;
            syncFocusMode();
        },
        Qt::QueuedConnection);
}

void AppModel::syncFocusMode()
{
    if (!m_aids) {
        return;
    }
    const bool on = m_engine->isRunning() &&
                    (m_engine->phase() == Phase::focus || m_settings->keepFocusModeDuringBreaks());
    m_aids->setFocusMode(on);
}

void AppModel::warnAboutMeeting(const QDateTime& end)
{
    if (!m_aids || !m_settings->calendarEnabled() || !m_settings->notificationsEnabled()) {
        return;
    }
    m_aids->refreshCalendar();
    const std::optional<FocusAids::Event> known = m_aids->nextEvent();
    if (known && known->start < end) {
        m_notifier->scheduleMeetingHeadsUp(known->title, known->start, meetingLeadSeconds);
    }
    // The refresh answers later, from a read off the main thread; while the same phase runs, a
    // different answer moves the heads-up.
    const QPointer<AppModel> self(this);
    m_aids->afterCalendarRefresh([self, end, known] {
        if (!self || !self->m_aids || !self->m_settings->calendarEnabled() ||
            !self->m_settings->notificationsEnabled() || self->m_engine->phase() != Phase::focus ||
            self->m_engine->status() != TimerEngine::Status(TimerEngine::Running{end})) {
            return;
        }
        const std::optional<FocusAids::Event> next = self->m_aids->nextEvent();
        if (next == known) {
            return;
        }
        if (next && next->start < end) {
            self->m_notifier->scheduleMeetingHeadsUp(next->title, next->start, meetingLeadSeconds);
        } else {
            self->m_notifier->cancelMeetingHeadsUp();
        }
    });
}

double AppModel::fittedDuration(Phase phase, double seconds)
{
    if (!m_aids || phase != Phase::focus || !m_settings->calendarEnabled() ||
        !m_settings->fitSessionsToCalendar()) {
        return seconds;
    }
    // The timer never waits for a calendar read: the phase is fitted to the event known now,
    // which the calendar's change reports keep current.
    m_aids->refreshCalendar();
    const std::optional<FocusAids::Event> next = m_aids->nextEvent();
    const SessionFit fit = SessionFit::evaluate(
        m_environment.clock(), seconds, next ? std::optional(next->start) : std::nullopt,
        static_cast<double>(m_settings->meetingBufferMinutes()) * 60.0);
    return fit.kind() == SessionFit::Kind::shorten ? fit.seconds() : seconds;
}

bool AppModel::sessionWasShortened() const
{
    if (m_engine->isIdle() || m_engine->phase() != Phase::focus) {
        return false;
    }
    const double configured =
        std::max(static_cast<double>(m_engine->config().focusMinutes), 1.0 / 60.0) * 60.0;
    return m_engine->currentDuration() < configured - 1.0;
}

void AppModel::wireSettings()
{
    AppSettings& settings = *m_settings;
    const QPointer<AppModel> self(this);
    settings.onMusicSettingsChange = [self] {
        if (self && self->m_aids) {
            self->m_aids->syncMusicSettings();
        }
    };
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
    settings.onFocusGuardChange = [self] {
        if (!self) {
            return;
        }
        if (self->m_aids) {
            self->m_aids->focusGuardSettingsChanged();
        }
        if (reactsToDrift(self->m_settings->focusGuardMode())) {
            self->m_notifier->requestAuthorization();
        }
    };
    settings.onFocusModeChange = [self] {
        if (self) {
            self->syncFocusMode();
        }
    };
    settings.onCalendarChange = [self] {
        if (!self || !self->m_aids) {
            return;
        }
        FocusAids& aids = *self->m_aids;
        if (!self->m_settings->calendarEnabled()) {
            aids.disableCalendar();
        } else if (aids.calendarHasAccess()) {
            aids.refreshCalendar();
        } else {
            // Asking for access may wait on the user; never inside the setting's change.
            QMetaObject::invokeMethod(
                self,
                [self] {
                    if (self->m_aids) {
                        self->m_aids->enableCalendar();
                    }
                },
                Qt::QueuedConnection);
        }
    };
}

void AppModel::wireFocusGuard()
{
    const QPointer<AppModel> self(this);
    if (m_aids) {
        m_aids->onDrift = [self](const FocusAids::Drift& drift) {
            if (!self) {
                return;
            }
            const std::optional<TaskItem> current = self->currentTask();
            const std::optional<QString> task =
                current ? std::optional(current->title) : std::nullopt;
            if (!drift.app) {
                self->m_driftHidden = false;
                self->m_notifier->notifyDrift(drift.site, task, Notifier::DriftStyle::site);
                return;
            }
            const RunningAppPtr app = drift.app;
            const QString name =
                app->displayName().value_or(app->appID().value_or(QStringLiteral("Unknown app")));
            self->m_driftHidden = false;
            if (self->m_settings->focusGuardMode() != FocusGuardMode::hide) {
                self->m_notifier->notifyDrift(name, task, Notifier::DriftStyle::nudge);
                return;
            }
            // Say the app was hidden only when hiding worked: window managers may refuse it,
            // some compositors ignore it. The desktop may answer later; by then a hidden app has
            // usually ended the drift itself, and the notice that it was hidden still shows.
            app->hide([self, app, name, task](bool hidden) {
                if (!self) {
                    return;
                }
                const std::optional<FocusAids::Drift> now =
                    self->m_aids ? self->m_aids->drifting() : std::nullopt;
                if (!hidden && !(now && now->app == app)) {
                    return;
                }
                self->m_driftHidden = hidden;
                self->m_notifier->notifyDrift(name, task,
                                              hidden ? Notifier::DriftStyle::hidden
                                                     : Notifier::DriftStyle::nudge);
            });
        };
        m_aids->onDriftEnded = [self](const FocusAids::Drift& drift) {
            if (!self) {
                return;
            }
            // The notice that an app was hidden stays: it tells the user where the app went.
            if (drift.app && self->m_driftHidden &&
                self->m_settings->focusGuardMode() == FocusGuardMode::hide) {
                return;
            }
            self->m_notifier->withdrawDrift();
        };
    }
    m_notifier->onAction = [self](Notifier::Action action) {
        if (!self || !self->m_aids) {
            return;
        }
        switch (action) {
        case Notifier::Action::snooze:
            self->m_aids->snooze(snoozeMinutes);
            break;
        case Notifier::Action::hideApp:
            if (const auto drift = self->m_aids->drifting(); drift && drift->app) {
                drift->app->hide({});
            }
            break;
        }
    };
}

void AppModel::observeWake()
{
    if (!m_environment.systemEvents) {
        return;
    }
    // A phase that ended during sleep completes at once, the day's figures follow a day that
    // began meanwhile, and notifications that fell due show.
    connect(m_environment.systemEvents.get(), &SystemEvents::didWake, this, [this] {
        m_engine->tick();
        // The timers counted no time asleep: both wait anew from the clock.
        checkDay();
        scheduleTick();
        m_notifier->systemDidWake();
    });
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

PendrilBackup AppModel::makeBackup() const
{
    return PendrilBackup(m_environment.bundle.shortVersion.value_or(QStringLiteral("unknown")),
                         m_environment.clock(), m_tasks, m_sessions, m_currentTaskID,
                         m_settings->exportValues());
}

std::optional<QString> AppModel::storedText(const QString& key) const
{
    if (const auto stored = m_environment.defaults->value(key)) {
        if (const QString* text = std::get_if<QString>(&*stored)) {
            return *text;
        }
    }
    return std::nullopt;
}

void AppModel::backUpBeforeUpdate()
{
    const std::optional<QString>& build = m_environment.bundle.build;
    if (!build) {
        return;
    }
    const std::optional<QString> last = storedText(lastRunBuildKey);
    // A run that may not write the data folder leaves the backup to the next one that may.
    if (last == build || m_environment.dataLockProblem) {
        return;
    }
    if (m_hadDataAtLaunch && !m_unrecoveredData) {
        m_worker->post([backups = *m_backups, backup = makeBackup(),
                        from = last.value_or(
                            QStringLiteral("earlier"))] { backups.writePreUpdate(backup, from); },
                       this, {});
    }
    m_environment.defaults->setValue(lastRunBuildKey, *build);
}

void AppModel::backUpDaily()
{
    awaitData();
    if (m_unrecoveredData || m_environment.dataLockProblem) {
        return;
    }
    if (!m_hadDataAtLaunch && m_tasks.items().isEmpty() && m_sessions.isEmpty()) {
        return;
    }
    // One at a time; while a failed one waits for its retry, the retry is what tries again.
    if (m_dailyInFlight || m_dailyRetry != 0) {
        return;
    }
    const DayKey day(m_environment.clock(), static_cast<int>(m_settings->dayStartHour()),
                     m_environment.calendar);
    const QString name = QStringLiteral("daily-") + day.description() + QStringLiteral(".json");
    // The first backup of the day wins; there is no stored date, only the folder. Asked again
    // by the worker, after the writes before it.
    const QString path = inFolder(m_backups->directory(), name);
    if (QFileInfo::exists(path)) {
        return;
    }
    m_dailyInFlight = true;
    auto failure = std::make_shared<std::optional<QString>>();
    m_worker->post(
        [backups = *m_backups, backup = makeBackup(), path, name, failure] {
            if (!QFileInfo::exists(path)) {
                *failure = backups.tryWrite(backup, name);
                if (*failure) {
                    **failure = QStringLiteral("couldn't write backup ") + name +
                                QStringLiteral(": ") + **failure;
                }
            }
        },
        this, [this, failure] { dailyBackupDone(*failure); });
}

void AppModel::dailyBackupDone(const std::optional<QString>& failure)
{
    m_dailyInFlight = false;
    if (!failure) {
        m_dailyFailure.reset();
        m_dailyRetryDelay = firstDailyRetrySeconds;
        return;
    }
    // Once per problem, not at every try.
    if (failure != m_dailyFailure) {
        Log::line(*failure);
        m_dailyFailure = failure;
    }
    m_dailyRetry = m_scheduler->schedule(m_dailyRetryDelay, this, [this] {
        m_dailyRetry = 0;
        backUpDaily();
    });
    m_dailyRetryDelay = std::min(m_dailyRetryDelay * 2, longestDailyRetrySeconds);
}

void AppModel::returnFreedMemory()
{
    m_worker->post([] { returnFreedMemoryToSystem(); }, this, {});
}

QString AppModel::safetyCopyFailedText()
{
    return QStringLiteral(
        "Pendril couldn't save a copy of your current data first, so nothing was changed.");
}

void AppModel::afterSafetyCopy(BackupManager::SafetyReason reason, QObject* context, Outcome done,
                               std::function<void()> apply)
{
    awaitData();
    auto written = std::make_shared<bool>(false);
    const QPointer<QObject> caller(context);
    m_worker->post([backups = *m_backups, backup = makeBackup(), reason,
                    written] { *written = backups.writeSafety(backup, reason); },
                   this,
                   [written, caller, done = std::move(done), apply = std::move(apply)] {
                       if (*written) {
                           apply();
                       }
                       if (caller && done) {
                           done(*written ? std::nullopt : std::optional(safetyCopyFailedText()));
                       }
                   });
}

void AppModel::importBackup(const PendrilBackup& backup, ImportMode mode,
                            BackupManager::SafetyReason reason, QObject* context, Outcome done)
{
    afterSafetyCopy(reason, context, std::move(done), [this, backup, mode] {
        // The reset reports the interrupted phase before anything below, so a focus phase that
        // ran long enough is in the history first.
        if (!m_engine->isIdle()) {
            m_engine->reset();
        }
        switch (mode) {
        case ImportMode::replace: {
            setTasks(backup.tasks);
            setSessions(backup.sessions);
            const bool held = backup.currentTaskID && m_tasks[*backup.currentTaskID].has_value();
            setCurrentTaskID(held ? backup.currentTaskID : std::nullopt);
            m_settings->importValues(backup.settings);
            break;
        }
        case ImportMode::merge: {
            const PendrilBackup::Merged merged = backup.merged(m_tasks, m_sessions);
            setTasks(merged.tasks);
            setSessions(merged.sessions);
            break;
        }
        }
        m_unrecoveredData = false;
        setRecoveryNotice(std::nullopt);
    });
}

void AppModel::resetStatistics(QObject* context, Outcome done)
{
    // Tasks, the current task, the settings and a running timer stay as they are.
    afterSafetyCopy(BackupManager::SafetyReason::reset, context, std::move(done),
                    [this] { setSessions({}); });
}

void AppModel::exportBackup(const QString& path, QObject* context, Outcome done)
{
    // All of the data, never the empty lists of the first moments.
    awaitData();
    auto failure = std::make_shared<std::optional<QString>>();
    const QPointer<QObject> caller(context);
    m_worker->post(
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

QFuture<QList<BackupManager::Entry>> AppModel::loadBackups()
{
    auto promise = std::make_shared<QPromise<QList<BackupManager::Entry>>>();
    QFuture<QList<BackupManager::Entry>> future = promise->future();
    promise->start();
    m_worker->post(
        [promise, folder = m_backups->directory(), files = m_environment.files,
         clock = m_environment.clock] {
            promise->addResult(BackupManager::readEntries(folder, *files, clock));
            promise->finish();
        },
        this, {});
    return future;
}

void AppModel::showWhatsNewIfUpdated()
{
    const std::optional<QString>& version = m_environment.bundle.shortVersion;
    if (!version) {
        return;
    }
    const std::optional<QString> last = storedText(lastSeenVersionKey);
    m_environment.defaults->setValue(lastSeenVersionKey, *version);
    if (last) {
        if (Changelog::compare(*version, *last) != std::strong_ordering::greater) {
            return;
        }
    } else if (!m_hadDataAtLaunch) {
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
