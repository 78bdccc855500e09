#include "DataFiles.h"

#include "SaveLoss.h"
#include "core/base/Log.h"
#include "core/json/JsonError.h"
#include "core/storage/PendrilBackup.h"
#include "core/time/LocaleFormat.h"
#include "platform/MemoryTrim.h"

#include <QFileInfo>
#include <QLocale>
#include <QPointer>

namespace pendril {

namespace {

QString inFolder(const QString& folder, const QString& name)
{
    return folder + QLatin1Char('/') + name;
}

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// The moment in the user's locale: the abbreviated date and the short time.
QString localTimeText(const QDateTime& moment, const Calendar& calendar)
{
    return LocaleFormat::abbreviatedDateTime(calendar.local(moment), QLocale());
}

} // namespace

DataFiles::DataFiles(const AppEnvironment& environment, Scheduler& scheduler, Worker& worker,
                     Notifier& notifier, Receiver receive, QObject* parent)
    : QObject(parent)
    , m_environment(environment)
    , m_worker(worker)
    , m_notifier(notifier)
    , m_backupsFolder(inFolder(m_environment.dataDirectory, QStringLiteral("Backups")))
    , m_receive(std::move(receive))
    , m_saves(scheduler, worker)
    , m_taskStore(inFolder(m_environment.dataDirectory, tasksFileName), *m_environment.files,
                  m_environment.clock, m_environment.calendar)
    , m_sessionStore(inFolder(m_environment.dataDirectory, sessionsFileName), *m_environment.files,
                     m_environment.clock, m_environment.calendar)
{
    const AppEnvironment& env = m_environment;
    connect(&m_saves, &PendingSaves::problemChanged, this, &DataFiles::saveErrorChanged);
    // The data section shows the problem only when the user opens it: the desktop says it once
    // it begins, and again once it is over.
    connect(&m_saves, &PendingSaves::problemChanged, this, &DataFiles::noticeSaveProblem);
    connect(&m_saves, &PendingSaves::settled, this, &DataFiles::removeRecordWhenSaved);
    saveDefaultsWithData();

    if (const auto unreadable = env.defaults->unreadableAtOpening();
        unreadable && unreadable->unreachable) {
        // Shown in the data section from the start, like a data file's, and said once.
        m_unreachableSettings.emplace(
            unreadable->fileName,
            unreachableFileText(unreadable->fileName, *unreadable->unreachable));
        m_saves.refuse(m_unreachableSettings->first, m_unreachableSettings->second);
    } else if (unreadable) {
        m_settingsNotice =
            unreadable->keptAs
                ? QStringLiteral("Pendril couldn't read its settings file, so it started with the "
                                 "default settings. The file was kept in the settings folder as ") +
                      *unreadable->keptAs + QLatin1Char('.')
                : QStringLiteral("Pendril couldn't read its settings file, so it started with the "
                                 "default settings and won't save over the file. Move it out of "
                                 "the settings folder and relaunch.");
    }
}

void DataFiles::flushSaves(const TaskList& tasks, const QList<FocusSession>& sessions)
{
    m_saves.finish();
    m_worker.waitForIdle();
    // Whatever still isn't on disk is lost with the process: the journal says what it was.
    for (const QString& name : m_saves.unsaved()) {
        const QString lost = describeLoss(name, tasks, sessions);
        const QString line =
            QStringLiteral("quit without saving ") + name + QStringLiteral("; lost: ") + lost;
        if (!lost.isEmpty() && !m_loggedLosses.contains(line)) {
            m_loggedLosses << line;
            Log::line(line);
        }
    }
}

QString DataFiles::describeLoss(const QString& name, const TaskList& tasks,
                                const QList<FocusSession>& sessions) const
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
    if (name == tasksFileName) {
        std::optional<TaskList> saved;
        if (const auto bytes = onDisk(m_taskStore.url())) {
            try {
                saved = bytes->isEmpty() ? TaskList() : JsonForm<TaskList>::fromText(*bytes);
            } catch (const JsonError&) {
            }
        }
        return SaveLoss::tasks(saved, tasks);
    }
    if (name == sessionsFileName) {
        std::optional<QList<FocusSession>> saved;
        if (const auto bytes = onDisk(m_sessionStore.url())) {
            try {
                saved = bytes->isEmpty()
                            ? QList<FocusSession>()
                            : LossyArray<FocusSession>::fromText(*bytes, name).elements;
            } catch (const JsonError&) {
            }
        }
        return SaveLoss::sessions(saved, sessions, m_environment.calendar);
    }
    return QStringLiteral("the settings changed since they were last saved");
}

void DataFiles::noticeSaveProblem()
{
    const std::optional<QString>& problem = m_saves.problem();
    if (problem && !m_saveProblemNoticed) {
        m_saveProblemNoticed = true;
        m_notifier.notifySaveProblem(*problem, m_saves.isRetrying());
    } else if (!problem && m_saveProblemNoticed) {
        m_saveProblemNoticed = false;
        m_notifier.notifySavedAfterAll();
    }
}

void DataFiles::loadData()
{
    if (m_loading || m_dataLoaded) {
        return;
    }
    auto loaded = std::make_shared<Loaded>();
    m_loading = loaded;
    m_worker.post(
        [loaded, tasks = m_taskStore, sessions = m_sessionStore, backups = m_backupsFolder,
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
            // A replace that an earlier run recorded and did not finish: its data is what the
            // files were becoming. Left to a run that may write here.
            for (const auto reason :
                 {BackupManager::SafetyReason::import, BackupManager::SafetyReason::restore,
                  BackupManager::SafetyReason::reset}) {
                const QString path = inFolder(data, recordName(reason));
                try {
                    if (keep || !files->exists(path)) {
                        continue;
                    }
                    PendrilBackup result = PendrilBackup::decodeFile(path, *files, clock);
                    // Two replaces in quick succession: the later one is what the data became.
                    if (loaded->unfinished) {
                        loaded->unfinished->paths << path;
                        if (result.exportedAt <= loaded->unfinished->result.exportedAt) {
                            continue;
                        }
                        loaded->unfinished->reason = reason;
                        loaded->unfinished->result = std::move(result);
                    } else {
                        loaded->unfinished = {reason, std::move(result), {path}};
                    }
                } catch (const FileError& error) {
                    Log::line(QStringLiteral("couldn't read ") + recordName(reason) +
                              QStringLiteral(", an unfinished replace of the data: ") +
                              error.detail() + QStringLiteral("; left it as it is"));
                } catch (const PendrilBackup::Problem& problem) {
                    Log::line(QStringLiteral("couldn't read ") + recordName(reason) +
                              QStringLiteral(", an unfinished replace of the data: ") +
                              problem.description() + QStringLiteral(" Left it as it is."));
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

void DataFiles::awaitData()
{
    if (m_dataLoaded) {
        return;
    }
    loadData();
    m_worker.waitForIdle();
    if (const std::shared_ptr<Loaded> loaded = m_loading) {
        receiveData(*loaded);
    }
}

void DataFiles::receiveData(const Loaded& loaded)
{
    m_loading.reset();
    const TaskStore::LoadResult& tasks = *loaded.tasks;
    const SessionStore::LoadResult& sessions = *loaded.sessions;
    Contents contents;
    // Loading never writes a file.
    if (const auto* result = tasks.loaded()) {
        contents.tasks = result->value;
    }
    if (const auto* result = sessions.loaded()) {
        contents.sessions = result->value;
    }
    // A file whose only copy of some data is the file itself is never written over, whether it
    // could not be read at all or only partly with no copy kept.
    if (tasks.mustNotOverwrite()) {
        m_lockedFiles.insert(m_taskStore.url());
    }
    if (sessions.mustNotOverwrite()) {
        m_lockedFiles.insert(m_sessionStore.url());
    }
    // A file out of reach through its link is said at once, not only at the first change.
    const auto sayUnreachable = [this](const QString& url, const auto* unreadable) {
        if (unreadable && unreadable->unreachable) {
            const QString name = fileName(url);
            m_lockTexts.insert(url, unreachableFileText(name, *unreadable->unreachable));
            m_saves.refuse(name, m_lockTexts.value(url));
        }
    };
    sayUnreachable(m_taskStore.url(), tasks.unreadable());
    sayUnreachable(m_sessionStore.url(), sessions.unreadable());
    m_dataLoaded = true;
    if (loaded.unfinished) {
        finishReplace(*loaded.unfinished, contents);
    } else {
        recoverDamagedFiles(tasks, sessions, loaded.backups, contents);
    }
    m_hadDataAtLaunch = !contents.tasks.items().isEmpty() || !contents.sessions.isEmpty();
    m_receive(std::move(contents));
}

void DataFiles::saveDefaultsWithData()
{
    const std::weak_ptr<Defaults> defaults = m_environment.defaults;
    const QPointer<DataFiles> self(this);
    m_environment.defaults->deferSaves([self, defaults](const QString& fileName) {
        if (!self) {
            return;
        }
        if (const auto& unreachable = self->m_unreachableSettings) {
            self->m_saves.refuse(unreachable->first, unreachable->second);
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

void DataFiles::recoverDamagedFiles(const TaskStore::LoadResult& tasks,
                                    const SessionStore::LoadResult& sessions,
                                    const QList<BackupManager::Entry>& entries, Contents& contents)
{
    // A file out of reach through its link is not damaged: it stays as it is, its list empty,
    // and the data section says why. Nothing is backed up meanwhile: a backup of a start without
    // it would stand for the user's data.
    const auto unreachable = [](const auto& result) {
        return result.unreadable() && result.unreadable()->unreachable;
    };
    if (unreachable(tasks) || unreachable(sessions)) {
        m_unrecoveredData = true;
    }
    QStringList parts;
    if (tasks.unreadable() && !unreachable(tasks)) {
        parts << QStringLiteral("tasks");
    }
    if (sessions.unreadable() && !unreachable(sessions)) {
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
    if (tasks.unreadable() && !unreachable(tasks)) {
        contents.tasks = newest.tasks;
        persist(contents.tasks, m_taskStore);
    }
    if (sessions.unreadable() && !unreachable(sessions)) {
        contents.sessions = newest.sessions;
        persist(contents.sessions, m_sessionStore);
    }
    setRecoveryNotice(QStringLiteral("Pendril couldn't read your ") + joined +
                      QStringLiteral(", so it restored them from the backup of ") +
                      localTimeText(newest.exportedAt, m_environment.calendar) + QLatin1Char('.'));
}

QString DataFiles::recordName(BackupManager::SafetyReason reason)
{
    return QStringLiteral("unfinished-") + rawValue(reason) + QStringLiteral(".json");
}

std::optional<QString> DataFiles::recordReplace(const PendrilBackup& result,
                                                BackupManager::SafetyReason reason)
{
    if (const std::optional<QString>& problem = m_environment.dataLockProblem) {
        return unlockedDataText(recordName(reason), *problem);
    }
    const QString path = inFolder(m_environment.dataDirectory, recordName(reason));
    auto failure = std::make_shared<std::optional<QString>>();
    m_worker.post(
        [result, path, files = m_environment.files, failure] {
            try {
                BackupManager::write(result, path, *files);
            } catch (const FileError& error) {
                Log::line(QStringLiteral("couldn't record the replace of the data: ") +
                          error.detail());
                *failure = error.message();
            } catch (const JsonError& error) {
                Log::line(QStringLiteral("couldn't record the replace of the data: ") +
                          error.message());
                *failure = error.message();
            }
        },
        this, {});
    // The replace's first write must not come before its record is on disk.
    m_worker.waitForIdle();
    if (!*failure) {
        if (!m_replaceRecords.contains(path)) {
            m_replaceRecords << path;
        }
        m_replacing = true;
    }
    return *failure;
}

void DataFiles::replaceApplied()
{
    m_replacing = false;
    removeRecordWhenSaved();
}

void DataFiles::removeRecordWhenSaved()
{
    // Every file written, none waiting or refused: the files hold the replace (or later changes).
    if (m_replaceRecords.isEmpty() || m_replacing || !m_saves.unsaved().isEmpty()) {
        return;
    }
    m_worker.post(
        [paths = std::exchange(m_replaceRecords, {}), files = m_environment.files] {
            for (const QString& path : paths) {
                try {
                    files->remove(path);
                } catch (const FileError& error) {
                    // Left for the next start, which finishes the replace again: the same data.
                    Log::line(QStringLiteral("couldn't remove ") + fileName(path) +
                              QStringLiteral(" after the replace it records: ") + error.detail());
                }
            }
        },
        this, {});
}

void DataFiles::finishReplace(const Unfinished& unfinished, Contents& contents)
{
    // The files hold the old data, the new, or some of each: the record says what they become.
    contents.tasks = unfinished.result.tasks;
    contents.sessions = unfinished.result.sessions;
    contents.finished =
        FinishedReplace{unfinished.result.settings, unfinished.result.currentTaskID};
    m_replaceRecords = unfinished.paths;
    m_replacing = true;
    persist(contents.tasks, m_taskStore);
    persist(contents.sessions, m_sessionStore);
    QString what;
    switch (unfinished.reason) {
    case BackupManager::SafetyReason::import:
        what = QStringLiteral("importing data");
        break;
    case BackupManager::SafetyReason::restore:
        what = QStringLiteral("restoring a backup");
        break;
    case BackupManager::SafetyReason::reset:
        what = QStringLiteral("resetting your statistics");
        break;
    }
    Log::line(QStringLiteral("finishing the replace of the data that ") +
              recordName(unfinished.reason) + QStringLiteral(" records"));
    setRecoveryNotice(QStringLiteral("Pendril quit while it was ") + what +
                      QStringLiteral(", so it finished that when it started again."));
}

void DataFiles::clearRecoveryState()
{
    m_unrecoveredData = false;
    setRecoveryNotice(std::nullopt);
}

void DataFiles::setRecoveryNotice(const std::optional<QString>& notice)
{
    if (notice == m_recoveryNotice) {
        return;
    }
    m_recoveryNotice = notice;
    emit recoveryNoticeChanged();
}

QString DataFiles::lockedFileText(const QString& fileName)
{
    return QStringLiteral("Pendril couldn't read or set aside ") + fileName +
           QStringLiteral(", so it won't save over it. Move the file out of the data folder and "
                          "relaunch.");
}

QString DataFiles::unreachableFileText(const QString& fileName, const QString& why)
{
    return QStringLiteral("Pendril can't reach ") + fileName + QStringLiteral(" (") + why +
           QStringLiteral("), so it won't save over it in this run. Relaunch once that place is "
                          "back.");
}

QString DataFiles::unlockedDataText(const QString& fileName, const QString& problem)
{
    return QStringLiteral("Pendril couldn't lock its data folder (") + problem +
           QStringLiteral("), so it won't save ") + fileName +
           QStringLiteral(" in this run: another Pendril could be writing there. Relaunch once "
                          "the folder is fixed.");
}

void DataFiles::saveTasks(const TaskList& tasks)
{
    persist(tasks, m_taskStore);
}

void DataFiles::saveSessions(const QList<FocusSession>& sessions)
{
    persist(sessions, m_sessionStore);
}

template <typename Value, typename Store>
void DataFiles::persist(const Value& value, const Store& store)
{
    const QString name = fileName(store.url());
    if (m_lockedFiles.contains(store.url())) {
        m_saves.refuse(name, m_lockTexts.value(store.url(), lockedFileText(name)));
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

void DataFiles::returnFreedMemory()
{
    m_worker.post([] { returnFreedMemoryToSystem(); }, this, {});
}

} // namespace pendril
