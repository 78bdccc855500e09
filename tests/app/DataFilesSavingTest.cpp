// Saving the data files: off the main thread from snapshots, one problem per file kept until the
// file is written, retries that back off, files never written over, the settings file with
// them; said on the desktop where the user looks, and at quit tried for a few seconds more before
// the journal says what was lost.

#include "AppModelHarness.h"
#include "core/base/Log.h"
#include "platform/linux/files/DefaultsFile.h"
#include "platform/linux/work/ThreadWorker.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <condition_variable>
#include <functional>
#include <mutex>

using namespace pendril;
using test::backupAt;
using test::ModelHarness;
using test::sessionsJson;
using test::tasksJson;

namespace {

// The notifications posted about saving, as "title: body".
QStringList saveNotices(const ModelHarness& h)
{
    QStringList notices;
    for (const NotificationRequest& request : h.center->added) {
        if (request.identifier == QStringLiteral("pendril.save")) {
            notices << request.content.title + QStringLiteral(": ") + request.content.body;
        }
    }
    return notices;
}

// A scheduler whose pauses run a step of the test, as time passing at quit would.
class PausingScheduler : public test::FakeScheduler {
public:
    using FakeScheduler::FakeScheduler;
    std::function<void(int pause)> onPause;
    void pause(double seconds) override
    {
        FakeScheduler::pause(seconds);
        if (onPause) {
            onPause(static_cast<int>(pauses().size()));
        }
    }
};

// The disk, except that writes wait until the test opens the gate; it notes what each write
// holds and on which thread it ran.
class GatedFiles : public LocalFileSystem {
public:
    void write(const QString& path, const QByteArray& bytes) const override
    {
        pass(path, bytes);
        LocalFileSystem::write(path, bytes);
    }
    void writePrivate(const QString& path, const QByteArray& bytes) const override
    {
        pass(path, bytes);
        LocalFileSystem::writePrivate(path, bytes);
    }
    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_change.notify_all();
    }
    bool waitForWriter()
    {
        std::unique_lock lock(m_mutex);
        return m_change.wait_for(lock, std::chrono::seconds(5), [this] { return m_waiting > 0; });
    }
    // The bytes of each write of the file, in order, and whether any ran on the main thread.
    QList<QByteArray> writesOf(const QString& name) const
    {
        const std::lock_guard lock(m_mutex);
        QList<QByteArray> list;
        for (const auto& [path, bytes] : m_writes) {
            if (path.endsWith(QLatin1Char('/') + name)) {
                list << bytes;
            }
        }
        return list;
    }
    bool wroteOnMainThread() const
    {
        const std::lock_guard lock(m_mutex);
        return m_onMainThread;
    }

private:
    void pass(const QString& path, const QByteArray& bytes) const
    {
        std::unique_lock lock(m_mutex);
        m_writes.emplace_back(path, bytes);
        m_onMainThread = m_onMainThread || QThread::currentThread() == qApp->thread();
        ++m_waiting;
        m_change.notify_all();
        m_change.wait(lock, [this] { return m_open; });
        --m_waiting;
    }

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_change;
    mutable std::vector<std::pair<QString, QByteArray>> m_writes;
    mutable bool m_onMainThread = false;
    mutable int m_waiting = 0;
    bool m_open = false;
};
} // namespace

TEST(DataFiles, AFailedSaveIsSaidOnceOnTheDesktopAndAgainWhenItIsSavedAfterAll)
{
    ModelHarness h;
    AppModel& model = h.start();
    ASSERT_NE(h.center, nullptr);
    Log::Capture log;
    const QString failing = QStringLiteral("Pendril couldn't save your changes: Pendril couldn't "
                                           "save tasks.json: ") +
                            test::FailingFileSystem::message(QStringLiteral("write")) +
                            QStringLiteral(". Pendril keeps your changes and saves them as soon "
                                           "as it can.");
    const QString saved = QStringLiteral("Pendril saved your changes: What couldn't be saved "
                                         "before is saved now.");

    h.files.failWritesTo = QStringList{tasksJson};
    model.addTask(QStringLiteral("Written while the disk is full"));
    EXPECT_EQ(saveNotices(h), QStringList{failing});
    // More changes, retries and a second file failing are the same episode.
    model.addTask(QStringLiteral("Another"));
    h.scheduler->advance(PendingSaves::firstRetrySeconds);
    h.files.failWritesTo << sessionsJson;
    model.setSessions({test::focusSession(test::modelT0)});
    EXPECT_EQ(saveNotices(h), QStringList{failing});

    // Saved after all: said once, in the problem's place.
    h.files.failWritesTo.clear();
    h.scheduler->advance(60);
    EXPECT_EQ(model.saveError(), std::nullopt);
    EXPECT_EQ(saveNotices(h), (QStringList{failing, saved}));
    model.addTask(QStringLiteral("Fine"));
    EXPECT_EQ(saveNotices(h).size(), 2);

    // A new problem is a new episode.
    h.files.failWritesTo = QStringList{tasksJson};
    model.addTask(QStringLiteral("Full again"));
    EXPECT_EQ(saveNotices(h), (QStringList{failing, saved, failing}));
}

TEST(DataFiles, AFileThatIsNeverWrittenOverIsSaidWithoutAPromiseToRetry)
{
    ModelHarness h;
    h.putSessions({test::focusSession(test::modelT0.addDays(-1))});
    test::put(h.path(sessionsJson), "[");
    h.files.failMove = true;
    h.files.failCopy = true;
    Log::Capture log;
    AppModel& model = h.start();
    model.setSessions({test::focusSession(test::modelT0)});
    EXPECT_EQ(saveNotices(h), QStringList{QStringLiteral("Pendril couldn't save your changes: ") +
                                          DataFiles::lockedFileText(sessionsJson)});
}

TEST(DataFiles, ARunWithoutTheDataLockLeavesTheDataFolderAsItIs)
{
    ModelHarness h;
    h.putTasks(TaskList({test::task(QStringLiteral("Plan"))}));
    h.putSessions({test::focusSession(test::modelT0.addDays(-1))});
    // Another Pendril, which holds the lock, is saving right now.
    test::put(h.path(QStringLiteral(".tasks.json.Ab12Cd")), "in flight");
    const auto folder = [&h] {
        QStringList files;
        for (const QFileInfo& file : QDir(h.data).entryInfoList(
                 QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
            files << file.fileName() + u' ' + QString::fromUtf8(test::contents(file.filePath()));
        }
        return files;
    };
    const QStringList before = folder();
    const QString problem = QStringLiteral("/home/u/.local/share/Pendril/.instance: couldn't "
                                           "create the folder .instance: Read-only file system");
    h.dataLockProblem = problem;

    Log::Capture log;
    AppModel& model = h.start();
    ASSERT_TRUE(model.isDataLoaded());
    EXPECT_EQ(model.tasks().items().size(), 1);
    model.addTask(QStringLiteral("Write the report"));
    model.setSessions({});
    model.backUpDaily();
    QObject caller;
    std::optional<std::optional<QString>> reset;
    model.resetStatistics(&caller, [&](const std::optional<QString>& failure) { reset = failure; });
    // A copy elsewhere is the user's to make.
    const QString exported = h.root.path() + QStringLiteral("/export.json");
    std::optional<std::optional<QString>> exportOutcome;
    model.exportBackup(exported, &caller,
                       [&](const std::optional<QString>& failure) { exportOutcome = failure; });
    model.flushSaves();

    EXPECT_EQ(folder(), before);
    EXPECT_EQ(model.saveError(), DataFiles::unlockedDataText(sessionsJson, problem));
    EXPECT_EQ(saveNotices(h), QStringList{QStringLiteral("Pendril couldn't save your changes: ") +
                                          DataFiles::unlockedDataText(tasksJson, problem)});
    ASSERT_TRUE(reset.has_value());
    EXPECT_EQ(*reset, DataBackups::safetyCopyFailedText());
    ASSERT_TRUE(exportOutcome.has_value());
    EXPECT_EQ(*exportOutcome, std::nullopt);
    EXPECT_TRUE(QFile::exists(exported));
    // In memory the changes stand, and the journal says at quit what wasn't saved.
    EXPECT_EQ(model.tasks().items().size(), 2);
    EXPECT_TRUE(log.lines().join(u'\n').contains(QStringLiteral("quit without saving tasks.json")))
        << log.lines().join(u'\n').toStdString();
}

TEST(DataFiles, AtQuitAFailingSaveIsTriedForAFewSecondsThenTheJournalSaysWhatIsLost)
{
    const TaskItem plan = test::task(QStringLiteral("Plan"));
    const TaskItem old = test::task(QStringLiteral("Old"));
    const FocusSession earlier = test::focusSession(test::modelT0.addDays(-1));
    // 12:35 to 13:00 UTC: one day on the wall clock in either test zone.
    const FocusSession finished = test::focusSession(test::modelT0.addSecs(-3600));
    const auto wallClock = [](const QDateTime& moment, const char* format) {
        return moment.toLocalTime().toString(QString::fromLatin1(format));
    };
    const QStringList lost{
        QStringLiteral("Pendril: quit without saving tasks.json; lost: added \"Write the "
                       "report\"; changed \"Plan for Monday\"; removed \"Old\""),
        QStringLiteral("Pendril: quit without saving sessions.json; lost: added 1 session from ") +
            wallClock(finished.start, "yyyy-MM-dd HH:mm") + QStringLiteral(" to ") +
            wallClock(finished.end, "HH:mm"),
    };
    struct Case {
        const char* what;
        // The pause after which the disk has room again; 0 for never.
        int roomAfter;
        int pauses;
        QStringList journal;
    };
    const Case cases[] = {
        {"room is made meanwhile", 3, 3, {}},
        {"the disk stays full", 0, PendingSaves::quitRetries, lost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelHarness h;
        auto scheduler = std::make_shared<PausingScheduler>(test::modelT0);
        h.scheduler = scheduler;
        h.putTasks(TaskList({plan, old}));
        h.putSessions({earlier});
        AppModel& model = h.start();
        h.files.failWritesTo = QStringList{tasksJson, sessionsJson};
        scheduler->onPause = [&h, &c](int pause) {
            if (pause == c.roomAfter) {
                h.files.failWritesTo.clear();
            }
        };
        Log::Capture log;
        model.addTask(QStringLiteral("Write the report"));
        model.renameTask(plan.id, QStringLiteral("Plan for Monday"));
        model.deleteTask(old.id);
        model.setSessions(model.sessions() + QList{finished});
        const int failures = log.lines().size();

        model.flushSaves();
        EXPECT_EQ(scheduler->pauses(), QList<double>(c.pauses, PendingSaves::quitRetrySeconds));
        EXPECT_EQ(log.lines().mid(failures), c.journal);
        if (c.roomAfter != 0) {
            EXPECT_EQ(h.savedTasks(), model.tasks());
            EXPECT_EQ(h.savedSessions(), model.sessions());
        }

        // The end of the model after the quit tries no longer and says nothing twice.
        h.model.reset();
        EXPECT_EQ(scheduler->pauses().size(), c.pauses);
        EXPECT_EQ(log.lines().mid(failures), c.journal);
    }
}

TEST(DataFiles, AFileThatCannotBeSetAsideIsNeverWrittenOver)
{
    struct Case {
        const char* name;
        QByteArray damaged;
    };
    // The history case also shows the partly read file: its skipped entry exists nowhere else.
    const Case cases[] = {
        {"tasks.json", "not json"},
        {"sessions.json", "[1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelHarness h;
        const QString name = QString::fromUtf8(c.name);
        QDir().mkpath(h.data);
        test::put(h.path(name), c.damaged);
        h.files.failMove = true;
        h.files.failCopy = true;

        Log::Capture log;
        AppModel& model = h.start();
        EXPECT_EQ(model.lockedFiles(), QSet<QString>({h.path(name)}));
        h.files.failMove = false;
        h.files.failCopy = false;

        model.addTask(QStringLiteral("New task"));
        model.setSessions({test::focusSession(test::modelT0)});
        model.addTask(QStringLiteral("Another"));
        EXPECT_EQ(test::contents(h.path(name)), c.damaged);
        EXPECT_EQ(model.saveError(), DataFiles::lockedFileText(name));
        EXPECT_EQ(h.dataFiles(), QStringList({"sessions.json", "tasks.json"}));
        EXPECT_TRUE(log.lines().filter(QStringLiteral("failed to save")).isEmpty());
    }
}

TEST(DataFiles, ALockedHistoryIsRestoredInMemoryOnly)
{
    ModelHarness h;
    QDir().mkpath(h.data);
    test::put(h.path(sessionsJson), "[");
    const QList<FocusSession> sessions = {test::focusSession(test::modelT0.addDays(-1))};
    h.putBackup(QStringLiteral("daily-2026-03-13.json"),
                backupAt(test::modelT0.addDays(-1), TaskList(), sessions));
    h.files.failMove = true;
    h.files.failCopy = true;

    Log::Capture log;
    AppModel& model = h.start();
    EXPECT_EQ(model.sessions(), sessions);
    EXPECT_EQ(test::contents(h.path(sessionsJson)), "[");
    EXPECT_EQ(model.saveError(), DataFiles::lockedFileText(sessionsJson));
    EXPECT_FALSE(model.unrecoveredData());
}

TEST(DataFiles, SaveProblemsAreKeptPerFile)
{
    ModelHarness h;
    AppModel& model = h.start();
    test::Emissions changes(&model, &AppModel::saveErrorChanged);
    h.files.failWritesTo = QStringList({sessionsJson});

    Log::Capture log;
    model.setSessions({test::focusSession(test::modelT0)});
    const QString sessionsProblem = QStringLiteral("Pendril couldn't save sessions.json: ") +
                                    test::FailingFileSystem::message(QStringLiteral("write"));
    EXPECT_EQ(model.saveError(), sessionsProblem);
    EXPECT_EQ(log.lines(), QStringList({QStringLiteral("Pendril: failed to save sessions.json: ") +
                                        test::FailingFileSystem::detail("write")}));

    // A good save of the other file does not hide the history's problem.
    model.addTask(QStringLiteral("Task"));
    EXPECT_EQ(model.saveError(), sessionsProblem);
    EXPECT_EQ(h.savedTasks(), model.tasks());

    // The newest outstanding problem shows, and is said once in the journal however often it
    // is met again.
    h.files.failWritesTo = QStringList({sessionsJson, tasksJson});
    model.addTask(QStringLiteral("Second"));
    EXPECT_EQ(model.saveError(), QStringLiteral("Pendril couldn't save tasks.json: ") +
                                     test::FailingFileSystem::message("write"));
    EXPECT_EQ(log.lines().size(), 2);
    // The next change writes every file that waits, and each problem clears with its file.
    h.files.failWritesTo = QStringList({sessionsJson});
    model.addTask(QStringLiteral("Third"));
    EXPECT_EQ(model.saveError(), sessionsProblem);
    EXPECT_EQ(h.savedTasks(), model.tasks());
    h.files.failWritesTo.clear();
    model.addTask(QStringLiteral("Fourth"));
    EXPECT_EQ(model.saveError(), std::nullopt);
    EXPECT_EQ(h.savedSessions(), model.sessions());
    EXPECT_EQ(changes.size(), 4);
}

TEST(DataFiles, AFailedSaveIsKeptUntilItIsWritten)
{
    // However the disk comes back, the session written while it was full reaches the file:
    // with the next change, with the retry, or with the quit.
    const struct {
        const char* when;
        std::function<void(ModelHarness&)> afterTheDiskIsBack;
    } cases[] = {
        {"next change", [](ModelHarness& h) { h.model->addTask(QStringLiteral("Next")); }},
        {"retry", [](ModelHarness& h) { h.scheduler->advance(PendingSaves::firstRetrySeconds); }},
        {"quit",
         [](ModelHarness&) {
             ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit",
                                                   Qt::DirectConnection));
         }},
        {"end of the model", [](ModelHarness& h) { h.model.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        ModelHarness h;
        h.putSessions({test::focusSession(test::modelT0.addDays(-1))});
        AppModel& model = h.start();
        h.files.failWritesTo = QStringList({sessionsJson});
        Log::Capture log;
        model.setSessions(model.sessions() + QList{test::focusSession(test::modelT0)});
        ASSERT_TRUE(model.saveError());
        EXPECT_TRUE(model.isSavePending(sessionsJson));
        EXPECT_EQ(h.savedSessions().size(), 1);

        h.files.failWritesTo.clear();
        c.afterTheDiskIsBack(h);
        EXPECT_EQ(h.savedSessions().size(), 2);
        if (h.model) {
            EXPECT_EQ(h.model->saveError(), std::nullopt);
            EXPECT_FALSE(h.model->isSavePending(sessionsJson));
        }
        // A fresh start finds both sessions.
        EXPECT_EQ(h.start().sessions().size(), 2);
    }
}

TEST(DataFiles, RetriesBackOffWhileTheProblemLastsAndStopOnceWritten)
{
    ModelHarness h;
    AppModel& model = h.start();
    h.files.failWritesTo = QStringList({tasksJson});
    Log::Capture log;
    model.addTask(QStringLiteral("Task"));
    QList<double> waits;
    for (int i = 0; i < 7; ++i) {
        ASSERT_EQ(h.scheduler->pendingDelays().size(), 1);
        waits << h.scheduler->pendingDelays().constFirst();
        h.scheduler->advance(waits.constLast());
    }
    EXPECT_EQ(waits, QList<double>({2, 4, 8, 16, 32, 60, 60}));
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(model.saveError());

    h.files.failWritesTo.clear();
    h.scheduler->advance(60);
    EXPECT_EQ(h.savedTasks(), model.tasks());
    EXPECT_EQ(model.saveError(), std::nullopt);
    EXPECT_TRUE(h.scheduler->pendingDelays().isEmpty());
}

TEST(DataFiles, AFailedSettingsSaveShowsAndIsKeptLikeADataFile)
{
    ModelHarness h;
    const QString settingsPath = h.root.path() + QStringLiteral("/config/Pendril/defaults.json");
    h.defaultsFile = std::make_shared<DefaultsFile>(settingsPath, h.files);
    AppModel& model = h.start();
    h.scheduler->advance(0);
    const auto stored = [&settingsPath](const QString& key) {
        return DefaultsFile(settingsPath).value(key);
    };

    h.files.failWritesTo = QStringList({QStringLiteral("defaults.json")});
    Log::Capture log;
    model.settings().setFocusMinutes(40);
    model.settings().setDailyGoalMinutes(90);
    h.scheduler->advance(0);
    EXPECT_EQ(model.saveError(), QStringLiteral("Pendril couldn't save defaults.json: ") +
                                     test::FailingFileSystem::message("write"));
    EXPECT_EQ(log.lines(), QStringList({QStringLiteral("Pendril: failed to save defaults.json: ") +
                                        test::FailingFileSystem::detail("write")}));
    EXPECT_EQ(stored(QStringLiteral("focusMinutes")), std::nullopt);

    // A change of the task list tries the settings again; then the quit writes them.
    model.addTask(QStringLiteral("Task"));
    EXPECT_TRUE(model.isSavePending(QStringLiteral("defaults.json")));
    h.files.failWritesTo.clear();
    h.model.reset();
    EXPECT_EQ(stored(QStringLiteral("focusMinutes")), DefaultsValue(qint64(40)));
    EXPECT_EQ(stored(QStringLiteral("dailyGoalMinutes")), DefaultsValue(qint64(90)));
}

TEST(DataFiles, AreWrittenOffTheMainThreadFromSnapshotsNewestWinsAndTheQuitWaits)
{
    // Made first: the worker may still use it while the model goes.
    GatedFiles files;
    ModelHarness h;
    AppEnvironment env = h.environment();
    env.files = &files;
    env.worker = std::make_shared<ThreadWorker>("test-files");
    h.model = std::make_unique<AppModel>(std::move(env));
    AppModel& model = *h.model;
    model.awaitData();

    model.addTask(QStringLiteral("one"));
    // The write is under way on the worker, with the list as it was.
    ASSERT_TRUE(files.waitForWriter());
    model.addTask(QStringLiteral("two"));
    model.addTask(QStringLiteral("three"));
    EXPECT_TRUE(model.isSavePending(QStringLiteral("tasks.json")));
    EXPECT_EQ(model.saveError(), std::nullopt);

    files.open();
    model.flushSaves();
    EXPECT_FALSE(model.isSavePending(QStringLiteral("tasks.json")));
    EXPECT_EQ(h.savedTasks(), model.tasks());
    const QList<QByteArray> writes = files.writesOf(QStringLiteral("tasks.json"));
    ASSERT_EQ(writes.size(), 2) << "the two changes made during the first write go as one";
    EXPECT_TRUE(writes[0].contains("one") && !writes[0].contains("two"));
    EXPECT_TRUE(writes[1].contains("two") && writes[1].contains("three"));
    EXPECT_FALSE(files.wroteOnMainThread());
}

// A data or settings file linked into a folder that is not there yet (a share or an encrypted
// folder mounted after login) is never written over in that run, not even once the folder
// appears with the user's real file in it; the user is told from the start.
TEST(DataFiles, AFileLinkedIntoAMissingFolderIsNeverWrittenOverInThatRun)
{
    for (const QString& name : {QStringLiteral("tasks.json"), QStringLiteral("sessions.json"),
                                QStringLiteral("defaults.json")}) {
        SCOPED_TRACE(name.toStdString());
        ModelHarness h;
        const QString share = h.root.path() + QStringLiteral("/share");
        const QString settingsPath = h.root.path() + QStringLiteral("/config/defaults.json");
        const QString link = name == QStringLiteral("defaults.json") ? settingsPath : h.path(name);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(link).path()));
        ASSERT_TRUE(QFile::link(share + u'/' + name, link));
        Log::Capture log;
        h.defaultsFile = std::make_shared<DefaultsFile>(settingsPath, h.files);
        AppModel& model = h.start();
        model.awaitData();
        h.scheduler->advance(0);

        const QString why = name + QStringLiteral(" links to ") + share + u'/' + name +
                            QStringLiteral(", which isn't there");
        EXPECT_EQ(model.saveError(), QStringLiteral("Pendril can't reach ") + name +
                                         QStringLiteral(" (") + why +
                                         QStringLiteral("), so it won't save over it in this run. "
                                                        "Relaunch once that place is back."));
        EXPECT_EQ(log.lines().filter(why).size(), 1) << log.lines().join(u'\n').toStdString();
        // Not damage: nothing claims so, and no backup stands for a start without the file.
        EXPECT_EQ(model.recoveryNotice(), std::nullopt);
        EXPECT_EQ(model.unrecoveredData(), name != QStringLiteral("defaults.json"));

        // The share comes, with the user's real file; every change and the quit leave it alone.
        ASSERT_TRUE(QDir().mkpath(share));
        test::put(share + u'/' + name, "the user's real file");
        model.addTask(QStringLiteral("New"));
        model.setSessions({test::focusSession(test::modelT0.addSecs(-60))});
        model.settings().setFocusMinutes(40);
        h.scheduler->advance(0);
        h.scheduler->advance(120);
        h.model.reset();
        h.defaultsFile.reset();
        EXPECT_EQ(test::contents(share + u'/' + name), "the user's real file");
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
}
