// The data files' work off the main thread: the read after the tray is up, changes that wait
// for it, saves from snapshots that the quit waits for.

#include "AppModelHarness.h"
#include "platform/linux/ThreadWorker.h"
#include "support/EventLoop.h"
#include "support/HeldWorker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <mutex>

using namespace pendril;
using test::ModelHarness;

namespace {

QStringList titles(const TaskList& tasks)
{
    QStringList list;
    for (const TaskItem& item : tasks.items()) {
        list << item.title;
    }
    std::sort(list.begin(), list.end());
    return list;
}

// A model on a worker that runs its jobs when the test says, over one task and one session.
struct HeldFixture {
    ModelHarness h;
    std::shared_ptr<test::HeldWorker> worker = std::make_shared<test::HeldWorker>();
    AppModel* model = nullptr;

    HeldFixture()
    {
        h.putTasks(TaskList({test::task(QStringLiteral("Plan"))}));
        h.putSessions({test::focusSession(test::modelT0.addSecs(-3600))});
        AppEnvironment env = h.environment();
        env.worker = worker;
        h.model = std::make_unique<AppModel>(std::move(env));
        model = h.model.get();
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

TEST(DataFiles, TheDataArrivesAfterTheTrayAndWhatShowsItLearnsOfItOnce)
{
    HeldFixture f;
    AppModel& model = *f.model;
    const test::Emissions tasks(&model, &AppModel::tasksChanged);
    const test::Emissions sessions(&model, &AppModel::sessionsChanged);
    const test::Emissions streak(&model, &AppModel::streakChanged);
    const test::Emissions today(&model, &AppModel::todayMinutesChanged);
    const test::Emissions loaded(&model, &AppModel::dataLoaded);

    // Nothing is read while the program puts up its tray: the read waits for the event loop.
    EXPECT_EQ(f.worker->waiting(), 0U);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.worker->waiting(), 1U);
    EXPECT_FALSE(model.isDataLoaded());
    EXPECT_TRUE(model.tasks().items().isEmpty());
    EXPECT_TRUE(model.sessions().isEmpty());
    EXPECT_FALSE(model.hadDataAtLaunch());

    f.worker->runAll();
    EXPECT_TRUE(model.isDataLoaded());
    EXPECT_EQ(titles(model.tasks()), QStringList{QStringLiteral("Plan")});
    EXPECT_EQ(model.sessions().size(), 1);
    EXPECT_TRUE(model.hadDataAtLaunch());
    for (const auto& [what, count] : {std::pair{"tasks", tasks.size()},
                                      {"history", sessions.size()},
                                      {"streak", streak.size()},
                                      {"today", today.size()},
                                      {"arrival", loaded.size()}}) {
        EXPECT_EQ(count, 1) << what;
    }
    // The read wrote nothing over the files it read.
    EXPECT_EQ(f.h.savedTasks(), model.tasks());
}

TEST(DataFiles, AChangeBeforeTheDataArrivesWaitsForItAndIsKept)
{
    const struct {
        const char* what;
        // Whether the event loop ran once first, so that the read is under way.
        bool readBegun;
        std::function<void(HeldFixture&)> change;
        qsizetype tasks;
        qsizetype sessions;
    } cases[] = {
        {"a task added, the read under way", true,
         [](HeldFixture& f) { f.model->addTask(QStringLiteral("Write")); }, 2, 1},
        {"a task added, the read not begun", false,
         [](HeldFixture& f) { f.model->addTask(QStringLiteral("Write")); }, 2, 1},
        {"a focus phase that ended", true,
         [](HeldFixture& f) {
             f.model->engine().toggle();
             f.h.now = std::get<TimerEngine::Running>(f.model->engine().status()).end;
             f.model->tick();
         },
         1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeldFixture f;
        if (c.readBegun) {
            QCoreApplication::processEvents();
        }
        c.change(f);
        EXPECT_TRUE(f.model->isDataLoaded());
        EXPECT_EQ(f.model->tasks().items().size(), c.tasks);
        EXPECT_EQ(f.model->sessions().size(), c.sessions);
        // The saves, and the read's own hand-back, which finds the data in already.
        f.worker->runAll();
        QCoreApplication::processEvents();
        EXPECT_EQ(f.model->tasks().items().size(), c.tasks);
        EXPECT_EQ(f.h.savedTasks(), f.model->tasks());
        EXPECT_EQ(f.h.savedSessions(), f.model->sessions());
    }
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

TEST(AppModelBackups, AllBackupFolderWorkTakesItsTurnOnTheFileWorker)
{
    HeldFixture f;
    AppModel& model = *f.model;
    model.awaitData();
    f.worker->runAll(); // the read's hand-back and the backup before the update
    const QString backups = model.backups().directory();
    const QStringList before = QDir(backups).entryList(QDir::Files);

    QObject caller;
    std::optional<std::optional<QString>> exported;
    std::optional<std::optional<QString>> imported;
    std::optional<std::optional<QString>> reset;
    const QString exportPath = f.h.root.path() + QStringLiteral("/export.json");
    model.exportBackup(exportPath, &caller,
                       [&](const std::optional<QString>& failure) { exported = failure; });
    const PendrilBackup incoming(QStringLiteral("1.2"), test::modelT0,
                                 TaskList({test::task(QStringLiteral("Imported"))}), {}, {}, {});
    model.importBackup(incoming, AppModel::ImportMode::merge, BackupManager::SafetyReason::import,
                       &caller, [&](const std::optional<QString>& failure) { imported = failure; });
    QFuture<QList<BackupManager::Entry>> listing = model.loadBackups();
    model.resetStatistics(&caller, [&](const std::optional<QString>& failure) { reset = failure; });

    // Nothing has touched the files, nor the data, on the main thread: each waits its turn.
    EXPECT_EQ(f.worker->waiting(), 4U);
    EXPECT_FALSE(QFile::exists(exportPath));
    EXPECT_EQ(QDir(backups).entryList(QDir::Files), before);
    EXPECT_FALSE(listing.isFinished());
    EXPECT_EQ(model.tasks().items().size(), 1);
    EXPECT_EQ(model.sessions().size(), 1);

    f.worker->runAll();
    for (const auto* outcome : {&exported, &imported, &reset}) {
        ASSERT_TRUE(outcome->has_value()) << "each reported back";
        EXPECT_EQ(**outcome, std::nullopt);
    }
    EXPECT_TRUE(QFile::exists(exportPath));
    EXPECT_EQ(titles(model.tasks()), (QStringList{"Imported", "Plan"}));
    EXPECT_TRUE(model.sessions().isEmpty());
    // The listing came after the import's safety copy and before the reset's, in the order asked.
    ASSERT_TRUE(listing.isFinished());
    QStringList listed;
    for (const BackupManager::Entry& entry : listing.result()) {
        listed << entry.kind();
    }
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"Before import", "Before update"}));
    EXPECT_EQ(QDir(backups).entryList(QDir::Files).filter(QStringLiteral("before-")).size(), 2);
}
