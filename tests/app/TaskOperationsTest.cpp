// The task list's operations, reached as the views reach them: through the model, which stores,
// announces and saves what they hand on.

#include "AppModelHarness.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

using namespace pendril;
using test::ModelHarness;
using Kind = TaskListChange::Kind;

namespace {

// Three open tasks and one done one, on disk before the model starts.
struct TaskFixture {
    ModelHarness h;
    TaskItem a = test::task(QStringLiteral("Alpha"));
    TaskItem b = test::task(QStringLiteral("Beta"));
    TaskItem c = test::task(QStringLiteral("Gamma"));
    TaskItem done = test::task(QStringLiteral("Finished"), true);
    AppModel* model = nullptr;

    TaskFixture()
    {
        // Completed today, so that the start's roll-over keeps it.
        done.completedAt = test::modelT0.addSecs(-60);
        h.putTasks(TaskList({a, b, c, done}));
        model = &h.start();
    }
    QStringList titles() const
    {
        QStringList result;
        for (const TaskItem& item : model->tasks().items()) {
            result << item.title;
        }
        return result;
    }
};

} // namespace

// Each case runs on a fresh fixture, must announce exactly one change and must leave the saved
// file equal to the held list. The change's second field is true in these cases only for delete
// and clear.
TEST(TaskOperations, EachOperationSavesAtOnceAndSaysWhatChanged)
{
    struct Case {
        const char* name;
        std::function<void(TaskFixture&)> operation;
        TaskListChange change;
        QStringList titles;
    };
    const Case cases[] = {
        {"add",
         [](TaskFixture& f) { f.model->addTask(QStringLiteral("  Delta ")); },
         {Kind::added, false},
         {"Alpha", "Beta", "Gamma", "Delta", "Finished"}},
        {"move",
         [](TaskFixture& f) { f.model->moveTasks({0}, 3); },
         {Kind::moved, false},
         {"Beta", "Gamma", "Alpha", "Finished"}},
        {"rename",
         [](TaskFixture& f) { f.model->renameTask(f.b.id, QStringLiteral("Bet")); },
         {Kind::renamed, false},
         {"Alpha", "Bet", "Gamma", "Finished"}},
        {"estimate",
         [](TaskFixture& f) { f.model->setEstimate(f.c.id, 3); },
         {Kind::estimated, false},
         {"Alpha", "Beta", "Gamma", "Finished"}},
        {"toggle",
         [](TaskFixture& f) { f.model->toggleTask(f.a.id); },
         {Kind::toggled, false},
         {"Alpha", "Beta", "Gamma", "Finished"}},
        {"delete",
         [](TaskFixture& f) { f.model->deleteTask(f.b.id); },
         {Kind::deleted, true},
         {"Alpha", "Gamma", "Finished"}},
        {"clear",
         [](TaskFixture& f) { f.model->clearCompletedTasks(); },
         {Kind::cleared, true},
         {"Alpha", "Beta", "Gamma"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskFixture f;
        test::TaskChanges changes(*f.model);
        c.operation(f);
        EXPECT_EQ(f.titles(), c.titles);
        EXPECT_EQ(changes.list, QList<TaskListChange>({c.change}));
        EXPECT_EQ(f.h.savedTasks(), f.model->tasks());
    }
}

// Each operation here finds nothing to change: a blank title, an unknown id, or the estimate the
// task already has. The file is removed first, so finding it equal afterwards shows that a save
// ran anyway.
TEST(TaskOperations, AnOperationThatChangesNothingStillSavesButDoesNotNotify)
{
    const std::function<void(TaskFixture&)> operations[] = {
        [](TaskFixture& f) { f.model->addTask(QStringLiteral(" \t ")); },
        [](TaskFixture& f) { f.model->renameTask(QUuid::createUuid(), QStringLiteral("X")); },
        [](TaskFixture& f) { f.model->deleteTask(QUuid::createUuid()); },
        [](TaskFixture& f) { f.model->setEstimate(f.a.id, f.a.estimatedPomodoros); },
    };
    for (const auto& operation : operations) {
        TaskFixture f;
        test::TaskChanges changes(*f.model);
        QFile::remove(f.h.path(QStringLiteral("tasks.json")));
        operation(f);
        EXPECT_TRUE(changes.list.isEmpty());
        EXPECT_EQ(f.h.savedTasks(), f.model->tasks());
    }
    // An unknown id makes a toggle do nothing at all.
    TaskFixture f;
    QFile::remove(f.h.path(QStringLiteral("tasks.json")));
    // A toggle of an unknown id does not even write the file, unlike the operations above.
    f.model->toggleTask(QUuid::createUuid());
    EXPECT_FALSE(QFile::exists(f.h.path(QStringLiteral("tasks.json"))));
}

TEST(TaskOperations, DeletingTheCurrentTaskForgetsItDeletingAnotherDoesNot)
{
    TaskFixture f;
    f.model->setCurrentTaskID(f.a.id);
    f.model->deleteTask(f.b.id);
    EXPECT_EQ(f.model->currentTaskID(), f.a.id);
    f.model->deleteTask(f.a.id);
    EXPECT_EQ(f.model->currentTaskID(), std::nullopt);
    // Forgetting the current task also removes its key from the defaults.
    EXPECT_FALSE(f.h.defaults->contains(QStringLiteral("currentTaskID")));
}

// Three toggles in quick succession announce one change each and then one re-sort after the last;
// the re-sort's second field follows whether motion is reduced.
TEST(TaskOperations, QuickTogglesReSortOnceAfterTheLast)
{
    for (const bool reduceMotion : {false, true}) {
        TaskFixture f;
        f.h.system->reducesMotion = reduceMotion;
        test::TaskChanges changes(*f.model);

        f.model->toggleTask(f.a.id);
        f.model->toggleTask(f.b.id);
        f.model->toggleTask(f.a.id); // reopened before the re-sort ran
        EXPECT_EQ(f.titles(), QStringList({"Alpha", "Beta", "Gamma", "Finished"}));
        // Four changes: the three toggles and the re-sort that follows them.
        ASSERT_TRUE(test::waitUntil([&] { return changes.list.size() == 4; }));
        // Running past the delay by 100 makes a second re-sort show up in the count if one were
        // scheduled.
        test::runEventLoop(TaskOperations::reorderDelayMs + 100);

        EXPECT_EQ(changes.list.size(), 4);
        EXPECT_EQ(changes.list.constLast(),
                  (TaskListChange{Kind::reorderedAfterToggle, !reduceMotion}));
        // Beta, now done, moves below the open Gamma but stays above Finished; Alpha, reopened,
        // keeps its place.
        EXPECT_EQ(f.titles(), QStringList({"Alpha", "Gamma", "Beta", "Finished"}));
        EXPECT_EQ(f.h.savedTasks(), f.model->tasks());
    }
}

TEST(TaskOperations, TheRollOverRemovesTasksDoneBeforeTheDayBegan)
{
    // Day start at 04:00: a task done at 03:30 belongs to the day before.
    const QDate day(2026, 3, 14);
    struct Case {
        QTime rollOverAt;
        bool autoClear;
        QStringList kept;
    };
    const Case cases[] = {
        // Before the day starts only the undated task is stale.
        {QTime(3, 50), true, {"Open", "Late night"}},
        {QTime(4, 10), true, {"Open"}},
        {QTime(4, 10), false, {"Open", "Late night", "Undated"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rollOverAt.toString().toStdString());
        ModelHarness h;
        TaskItem lateNight = test::task(QStringLiteral("Late night"), true);
        lateNight.completedAt = test::localMoment(day, QTime(3, 30));
        TaskItem undated = test::task(QStringLiteral("Undated"), true);
        undated.completedAt.reset();
        h.putTasks(TaskList({test::task(QStringLiteral("Open")), lateNight}));
        // The model starts at 03:40, before the day start, so the start's own roll-over keeps the
        // task done at 03:30.
        h.now = test::localMoment(day, QTime(3, 40));
        h.defaults->setValue(QStringLiteral("autoClearCompletedTasks"), c.autoClear);
        AppModel& model = h.start();
        // The undated one joins after the start, so only the roll-over below can remove it.
        QList<TaskItem> withUndated = model.tasks().items();
        withUndated.append(undated);
        model.setTasks(TaskList(withUndated));
        // With the file gone, its return shows whether the roll-over saved.
        QFile::remove(h.path(QStringLiteral("tasks.json")));

        h.now = test::localMoment(day, c.rollOverAt);
        model.rollOverDay();
        QStringList titles;
        for (const TaskItem& item : model.tasks().items()) {
            titles << item.title;
        }
        EXPECT_EQ(titles, c.kept);
        // Three titles kept means nothing was removed, and then no file is written.
        EXPECT_EQ(QFile::exists(h.path(QStringLiteral("tasks.json"))), titles.size() != 3);
    }
}

// A done task as test::task makes it, without the fixture's completion time today, is removed by
// the roll-over that runs at start, and the result is saved.
TEST(TaskOperations, TheStartRollsOverToo)
{
    ModelHarness h;
    h.putTasks(TaskList(
        {test::task(QStringLiteral("Open")), test::task(QStringLiteral("Yesterday"), true)}));
    AppModel& model = h.start();
    EXPECT_EQ(model.tasks().items().size(), 1);
    EXPECT_EQ(h.savedTasks(), model.tasks());
}
