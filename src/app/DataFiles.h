#pragma once

#include "app/AppEnvironment.h"
#include "app/BackupManager.h"
#include "app/Notifier.h"
#include "app/PendingSaves.h"
#include "core/records/FocusSession.h"
#include "core/records/TaskList.h"
#include "core/storage/JSONStore.h"
#include "core/storage/PendrilBackup.h"
#include "core/storage/SettingValue.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace pendril {

// The owner of the data files, "tasks.json" and "sessions.json": reads them on the file worker,
// recovers a damaged one from the newest backup, never writes over a file whose only copy of
// some data is the file itself, and saves each change through the pending saves, with the
// settings file. It tells the desktop when saving runs into a problem and when it is over, and
// at the quit the journal what could not be saved.
class DataFiles : public QObject {
    Q_OBJECT

public:
    static inline const QString tasksFileName = QStringLiteral("tasks.json");
    static inline const QString sessionsFileName = QStringLiteral("sessions.json");

    // A replace of the data cut short in an earlier run and finished at this start: what it
    // brought in besides the lists, for the model to apply, after which it calls
    // replaceApplied().
    struct FinishedReplace {
        QMap<QString, SettingValue> settings;
        std::optional<QUuid> currentTaskID;
    };

    // What the files gave once read and recovered.
    struct Contents {
        TaskList tasks;
        QList<FocusSession> sessions;
        std::optional<FinishedReplace> finished;
    };
    // Gets the contents once they are read and recovered, on the main thread.
    using Receiver = std::function<void(Contents contents)>;

    // The environment, the scheduler, the worker and the notifier must outlive this object.
    // Takes over the writing of the settings, so that a failed settings save is kept, retried
    // and shown like a data file's.
    DataFiles(const AppEnvironment& environment, Scheduler& scheduler, Worker& worker,
              Notifier& notifier, Receiver receive, QObject* parent = nullptr);

    // The data folder's "Backups", where the recovery looks for backups.
    const QString& backupsFolder() const { return m_backupsFolder; }

    // Starts the read on the worker; the receiver gets the contents on the main thread.
    void loadData();
    // Blocks until the data is in, when its read is still under way.
    void awaitData();
    // Whether the data files have been read (and recovered).
    bool isDataLoaded() const { return m_dataLoaded; }

    // A replace of the data (an import, a restore, a reset) writes tasks.json, sessions.json and
    // the settings one after the other. Before its first write it records here what the data
    // becomes, in a backup document in the data folder, so that one cut short is finished at the
    // next start instead of leaving files of two versions. Blocks until the record is written,
    // after the file work handed over before; the failure's words, none when it was written (then
    // the caller applies the replace and calls replaceApplied()).
    std::optional<QString> recordReplace(const PendrilBackup& result,
                                         BackupManager::SafetyReason reason);
    // The replace is made in memory and its saves are marked: the record goes once every file
    // has been written.
    void replaceApplied();
    // The record's name in the data folder, after the kind of replace.
    static QString recordName(BackupManager::SafetyReason reason);

    // Save the list, unless its file is locked (then the locked-file text is the problem).
    void saveTasks(const TaskList& tasks);
    void saveSessions(const QList<FocusSession>& sessions);
    // The newest save problem still outstanding, none when every file saved.
    const std::optional<QString>& saveError() const { return m_saves.problem(); }
    // Whether the file (tasks.json, sessions.json or the settings file) waits to be written.
    bool isSavePending(const QString& fileName) const { return m_saves.isPending(fileName); }
    // Writes every file that waits to be written and waits for it, with the backups under way;
    // whatever still fails is named in the journal with what it loses against `tasks` and
    // `sessions`, what the program holds.
    void flushSaves(const TaskList& tasks, const QList<FocusSession>& sessions);

    // What the start-up recovery did, none when there was nothing to recover.
    const std::optional<QString>& recoveryNotice() const { return m_recoveryNotice; }
    // What became of a settings file that could not be read at start, none when it was read.
    const std::optional<QString>& settingsNotice() const { return m_settingsNotice; }
    // Damaged data was found at start-up and no backup could restore it.
    bool unrecoveredData() const { return m_unrecoveredData; }
    // After the start-up recovery the task list or the history was not empty.
    bool hadDataAtLaunch() const { return m_hadDataAtLaunch; }
    // Data files never written in this run.
    const QSet<QString>& lockedFiles() const { return m_lockedFiles; }
    // The data was replaced by a backup: the start-up's damage no longer holds back the backups,
    // and its notice goes.
    void clearRecoveryState();

    // Gives the memory the start-up's reading and writing freed back to the system, once the
    // work handed to the worker until now is done.
    void returnFreedMemory();

    // The text a save of a locked file shows.
    static QString lockedFileText(const QString& fileName);
    // The text of a file that a link leads nowhere from (`why`, the link and its target): shown
    // from the start, and at each save refused for it.
    static QString unreachableFileText(const QString& fileName, const QString& why);
    // The text a save shows in a run that may not write the data folder, and why it may not.
    static QString unlockedDataText(const QString& fileName, const QString& problem);

signals:
    void saveErrorChanged();
    void recoveryNoticeChanged();

private:
    using TaskStore = JSONStore<TaskList>;
    using SessionStore = JSONStore<QList<FocusSession>>;

    // What the read of the data files gave, with the backups when a file was damaged.
    struct Unfinished {
        BackupManager::SafetyReason reason;
        PendrilBackup result;
        // Every record found, the one taken (the newest) among them.
        QStringList paths;
    };
    struct Loaded {
        // A replace recorded and not finished by an earlier run.
        std::optional<Unfinished> unfinished;
        std::optional<TaskStore::LoadResult> tasks;
        std::optional<SessionStore::LoadResult> sessions;
        QList<BackupManager::Entry> backups;
    };

    void receiveData(const Loaded& loaded);
    void recoverDamagedFiles(const TaskStore::LoadResult& tasks,
                             const SessionStore::LoadResult& sessions,
                             const QList<BackupManager::Entry>& backups, Contents& contents);
    template <typename Value, typename Store> void persist(const Value& value, const Store& store);
    void saveDefaultsWithData();
    void setRecoveryNotice(const std::optional<QString>& notice);
    // Finishes a replace an earlier run left unfinished: its data in place of the files'.
    void finishReplace(const Unfinished& unfinished, Contents& contents);
    // Removes the record of a replace once all of its saves are done.
    void removeRecordWhenSaved();
    // Posts the save problem's notification when one begins, and the all-clear when it ends.
    void noticeSaveProblem();
    // What the file (tasks.json, sessions.json or the settings file) loses when the program
    // ends now: the difference between its file and the program's data.
    QString describeLoss(const QString& name, const TaskList& tasks,
                         const QList<FocusSession>& sessions) const;

    const AppEnvironment& m_environment;
    Worker& m_worker;
    Notifier& m_notifier;
    QString m_backupsFolder;
    Receiver m_receive;
    PendingSaves m_saves;
    TaskStore m_taskStore;
    SessionStore m_sessionStore;

    std::optional<QString> m_recoveryNotice;
    std::optional<QString> m_settingsNotice;
    // A save problem was notified and hasn't been cleared since.
    bool m_saveProblemNoticed = false;
    // What the journal was told was lost, so that a second flush at quit says it once.
    QStringList m_loggedLosses;
    bool m_unrecoveredData = false;
    bool m_hadDataAtLaunch = false;
    bool m_dataLoaded = false;
    // The read under way, until its result is taken in.
    std::shared_ptr<Loaded> m_loading;
    QSet<QString> m_lockedFiles;
    // The record of the replace under way, until its saves are done; whether the replace is
    // still being made (its saves not all marked yet).
    QStringList m_replaceRecords;
    bool m_replacing = false;
    // What a save of a locked file says, where it is not lockedFileText().
    QHash<QString, QString> m_lockTexts;
    // The settings file's name and text while a link on its way leads nowhere: its saves are
    // refused for the run.
    std::optional<std::pair<QString, QString>> m_unreachableSettings;
};

} // namespace pendril
