#pragma once

#include "FakeFocusAids.h"
#include "app/AppModel.h"
#include "core/storage/JSONStore.h"
#include "core/text/IdText.h"
#include "support/EventLoop.h"
#include "support/FailingFileSystem.h"
#include "support/FakeNotificationCenter.h"
#include "support/FakeScheduler.h"
#include "support/FakeSystemServices.h"
#include "support/HeldWorker.h"
#include "support/MemoryDefaults.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace pendril::test {

// The data files' names.
inline const QString tasksJson = QStringLiteral("tasks.json");
inline const QString sessionsJson = QStringLiteral("sessions.json");

// 14 March 2026, 14:00 UTC: mid-morning in New York, evening in Kolkata.
inline const QDateTime modelT0 = QDateTime(QDate(2026, 3, 14), QTime(14, 0), Qt::UTC);

// The moment the local wall clock shows that date and time.
inline QDateTime localMoment(QDate date, QTime time)
{
    return QDateTime(date, time, Qt::LocalTime).toUTC();
}

inline TaskItem task(const QString& title, bool done = false)
{
    TaskItem item;
    item.id = QUuid::createUuid();
    item.title = title;
    item.createdAt = modelT0.addDays(-2);
    item.isDone = done;
    if (done) {
        item.completedAt = modelT0.addDays(-1);
    }
    return item;
}

inline FocusSession focusSession(const QDateTime& end, double seconds = 1500)
{
    FocusSession s;
    s.id = QUuid::createUuid();
    s.start = end.addMSecs(static_cast<qint64>(-seconds * 1000));
    s.end = end;
    s.plannedSeconds = seconds;
    s.actualSeconds = seconds;
    s.completed = true;
    return s;
}

// A backup document exported at the moment, with no current task and no settings.
inline PendrilBackup backupAt(const QDateTime& exportedAt, const TaskList& tasks,
                              const QList<FocusSession>& sessions)
{
    return PendrilBackup(QStringLiteral("1.3"), exportedAt, tasks, sessions, std::nullopt, {});
}

// The titles of the list, sorted.
inline QStringList titles(const TaskList& tasks)
{
    QStringList list;
    for (const TaskItem& item : tasks.items()) {
        list << item.title;
    }
    std::sort(list.begin(), list.end());
    return list;
}

// Counts the emissions of one signal for as long as it lives.
class Emissions {
public:
    template <typename Sender, typename Signal> Emissions(const Sender* sender, Signal signal)
    {
        QObject::connect(sender, signal, &m_context, [this] { ++m_count; });
    }
    int size() const { return m_count; }

private:
    QObject m_context;
    int m_count = 0;
};

// Records the task list's changes for as long as it lives.
class TaskChanges {
public:
    explicit TaskChanges(const AppModel& model)
    {
        QObject::connect(&model, &AppModel::tasksChanged, &m_context,
                         [this](TaskListChange change) { list << change; });
    }
    QList<TaskListChange> list;

private:
    QObject m_context;
};

// An application model on a temporary data folder with in-memory defaults, a recording
// notification centre and system services, and a clock the test moves by hand.
struct ModelHarness {
    QTemporaryDir root;
    QDateTime now = modelT0;
    std::shared_ptr<MemoryDefaults> defaults = std::make_shared<MemoryDefaults>();
    // Takes the place of `defaults` when set: a store that writes a file.
    std::shared_ptr<Defaults> defaultsFile;
    FailingFileSystem files;
    // The model's delayed work (retries of failed saves) runs when the test advances it.
    std::shared_ptr<FakeScheduler> scheduler = std::make_shared<FakeScheduler>(modelT0);
    std::shared_ptr<FakeSystemServices> system = std::make_shared<FakeSystemServices>();
    FakeNotificationCenter* center = nullptr;
    QString data = root.path() + QStringLiteral("/data/Pendril");
    std::optional<AppEnvironment::Legacy> legacy;
    // Set for a run that couldn't lock the data folder.
    std::optional<QString> dataLockProblem;
    // Made by the model at its start; owned by it.
    FakeFocusAids* aids = nullptr;
    bool releaseNotes = true;
    Bundle bundle{QStringLiteral("1.4"), QStringLiteral("42"), std::nullopt};
    std::unique_ptr<AppModel> model;

    AppEnvironment environment()
    {
        AppEnvironment env;
        env.clock = [this] { return now; };
        env.calendar = Calendar::system();
        env.defaults = defaultsFile ? defaultsFile : std::shared_ptr<Defaults>(defaults);
        env.legacy = legacy;
        env.dataDirectory = data;
        env.files = &files;
        env.dataLockProblem = dataLockProblem;
        env.bundle = bundle;
        env.makeNotificationCenter = [this] {
            auto fake = std::make_unique<FakeNotificationCenter>();
            center = fake.get();
            return fake;
        };
        env.systemServices = system;
        env.scheduler = scheduler;
        env.makeFocusAids = [this](AppSettings&) {
            auto fake = std::make_unique<FakeFocusAids>();
            aids = fake.get();
            return fake;
        };
        env.hasReleaseNotes = [this] { return releaseNotes; };
        return env;
    }

    AppModel& start()
    {
        model.reset();
        model = std::make_unique<AppModel>(environment());
        return *model;
    }

    QString path(const QString& name) const { return data + QLatin1Char('/') + name; }
    QString backupPath(const QString& name) const
    {
        return data + QStringLiteral("/Backups/") + name;
    }

    void putTasks(const TaskList& tasks) const
    {
        QDir().mkpath(data);
        JSONStore<TaskList>(path(QStringLiteral("tasks.json"))).save(tasks);
    }
    void putSessions(const QList<FocusSession>& sessions) const
    {
        QDir().mkpath(data);
        JSONStore<QList<FocusSession>>(path(QStringLiteral("sessions.json"))).save(sessions);
    }
    void putBackup(const QString& name, const PendrilBackup& backup) const
    {
        BackupManager::write(backup, backupPath(name), FileSystem::local());
    }

    // What the files hold now.
    TaskList savedTasks() const
    {
        const auto result = JSONStore<TaskList>(path(QStringLiteral("tasks.json"))).read();
        EXPECT_TRUE(result.loaded()) << "tasks.json does not load";
        return result.loaded() ? result.loaded()->value : TaskList();
    }
    QList<FocusSession> savedSessions() const
    {
        const auto result =
            JSONStore<QList<FocusSession>>(path(QStringLiteral("sessions.json"))).read();
        EXPECT_TRUE(result.loaded()) << "sessions.json does not load";
        return result.loaded() ? result.loaded()->value : QList<FocusSession>();
    }
    QStringList dataFiles() const
    {
        return QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }
};

// A model with one open task chosen as the current one.
struct EventFixture {
    ModelHarness h;
    TaskItem chosen = test::task(QStringLiteral("Write"));
    AppModel* model = nullptr;

    explicit EventFixture(const std::function<void(ModelHarness&)>& setUp = {})
    {
        h.putTasks(TaskList({chosen}));
        h.defaults->setValue(QStringLiteral("currentTaskID"), IdText::format(chosen.id));
        if (setUp) {
            setUp(h);
        }
        model = &h.start();
    }
    TimerEngine& engine() { return model->engine(); }
    // Runs what the events posted to the event loop.
    void settle() { test::runEventLoop(20); }
    QStringList takeCalls()
    {
        settle();
        const QStringList calls = h.aids->calls;
        h.aids->calls.clear();
        return calls;
    }
};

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

} // namespace pendril::test
