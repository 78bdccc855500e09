// The start-up and the state the views read: the first start, the older product's data, the
// current task, equal assignments, the appearance, the permission and the release notes.

#include "AppModelHarness.h"
#include "core/text/IdText.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace pendril;
using test::ModelHarness;
using test::tasksJson;

TEST(AppModelStartup, AFirstStartHasEmptyListsAndWritesNoDataFile)
{
    // A first start must leave the disk untouched until the first change.
    ModelHarness h;
    AppModel& model = h.start();

    EXPECT_TRUE(model.tasks().items().isEmpty());
    EXPECT_TRUE(model.sessions().isEmpty());
    EXPECT_TRUE(model.lockedFiles().isEmpty());
    EXPECT_EQ(model.recoveryNotice(), std::nullopt);
    EXPECT_EQ(model.saveError(), std::nullopt);
    EXPECT_FALSE(model.hadDataAtLaunch());
    EXPECT_FALSE(model.unrecoveredData());
    EXPECT_EQ(model.windowPane(), Pane::statistics);
    // The data folder itself is not created by starting.
    EXPECT_FALSE(QFile::exists(h.data));
    EXPECT_FALSE(h.defaults->contains(QStringLiteral("currentTaskID")));

    model.addTask(QStringLiteral("Write the report"));
    // Adding a task writes tasks.json alone; sessions.json is not created while the sessions are
    // unchanged.
    EXPECT_EQ(h.dataFiles(), QStringList({tasksJson}));
    EXPECT_EQ(h.savedTasks(), model.tasks());
}

TEST(AppModelStartup, TheOlderProductsDataAndSettingsArriveBeforeAnythingIsRead)
{
    ModelHarness h;
    const QString oldFolder = h.root.path() + QStringLiteral("/data/Vask");
    const TaskItem chosen = test::task(QStringLiteral("Carried over"));
    QDir().mkpath(oldFolder);
    JSONStore<TaskList>(oldFolder + QStringLiteral("/tasks.json")).save(TaskList({chosen}));
    auto oldDefaults = std::make_shared<test::MemoryDefaults>();
    oldDefaults->setValue(QStringLiteral("focusMinutes"), qint64(50));
    oldDefaults->setValue(QStringLiteral("currentTaskID"), IdText::format(chosen.id));
    int opened = 0;
    // The opener counts its calls and returns a fresh copy of the old settings, so the test can
    // check later that the old settings were read only once.
    h.legacy = AppEnvironment::Legacy{oldFolder, [&]() -> std::unique_ptr<Defaults> {
                                          ++opened;
                                          auto copy = std::make_unique<test::MemoryDefaults>();
                                          for (auto it = oldDefaults->values().cbegin();
                                               it != oldDefaults->values().cend(); ++it) {
                                              copy->setValue(it.key(), it.value());
                                          }
                                          return copy;
                                      }};

    AppModel& model = h.start();
    EXPECT_EQ(model.settings().focusMinutes(), 50);
    EXPECT_EQ(model.tasks().items(), QList<TaskItem>({chosen}));
    EXPECT_EQ(model.currentTaskID(), chosen.id);
    EXPECT_TRUE(model.hadDataAtLaunch());
    // The old folder is gone after the migration, while its task list is now the model's.
    EXPECT_FALSE(QFile::exists(oldFolder));
    // The migratedFromVask flag is what prevents a later start from migrating again.
    EXPECT_EQ(h.defaults->value(QStringLiteral("migratedFromVask")), DefaultsValue(true));

    // Done once: a later start leaves a new old folder and the old settings alone.
    QDir().mkpath(oldFolder);
    // A second start with a new old folder must neither touch that folder nor open the old
    // settings again, so opened stays 1.
    h.start();
    EXPECT_TRUE(QFile::exists(oldFolder));
    EXPECT_EQ(opened, 1);
}

TEST(AppModelStartup, WithADataFolderPresentOnlyMissingSettingsAreCopied)
{
    ModelHarness h;
    const QString oldFolder = h.root.path() + QStringLiteral("/data/Vask");
    QDir().mkpath(oldFolder);
    // Because data already exists in the new folder, the old folder is not migrated and the
    // current tasks are kept.
    h.putTasks(TaskList({test::task(QStringLiteral("Current"))}));
    h.defaults->setValue(QStringLiteral("dailyGoalMinutes"), qint64(90));
    h.legacy =
        AppEnvironment::Legacy{oldFolder, [] {
                                   auto old = std::make_unique<test::MemoryDefaults>();
                                   old->setValue(QStringLiteral("dailyGoalMinutes"), qint64(30));
                                   old->setValue(QStringLiteral("dayStartHour"), qint64(6));
                                   return old;
                               }};

    AppModel& model = h.start();
    EXPECT_TRUE(QFile::exists(oldFolder));
    EXPECT_EQ(model.tasks().items().constFirst().title, QStringLiteral("Current"));
    // Settings are merged key by key: the existing 90 wins over the old 30, while the missing
    // dayStartHour takes the old 6.
    EXPECT_EQ(model.settings().dailyGoalMinutes(), 90);
    EXPECT_EQ(model.settings().dayStartHour(), 6);
    EXPECT_EQ(h.defaults->value(QStringLiteral("migratedFromVask")), DefaultsValue(true));
}

TEST(AppModelStartup, TheStoredCurrentTaskIsReadOnceAndWrittenBackInOneForm)
{
    struct Case {
        std::optional<DefaultsValue> stored;
        bool valid;
    };
    const QUuid id = QUuid::createUuid();
    // Only the first case holds a valid id, given in lower case; plain text, an integer and an
    // absent value must all read as no current task.
    const Case cases[] = {
        {DefaultsValue(IdText::format(id).toLower()), true},
        {DefaultsValue(QStringLiteral("not an id")), false},
        {DefaultsValue(qint64(7)), false},
        {std::nullopt, false},
    };
    for (const Case& c : cases) {
        ModelHarness h;
        if (c.stored) {
            h.defaults->setValue(QStringLiteral("currentTaskID"), *c.stored);
        }
        AppModel& model = h.start();
        if (c.valid) {
            EXPECT_EQ(model.currentTaskID(), id);
            // The lower-case id read at start is written back in IdText::format's form.
            EXPECT_EQ(h.defaults->value(QStringLiteral("currentTaskID")),
                      DefaultsValue(IdText::format(id)));
        } else {
            EXPECT_EQ(model.currentTaskID(), std::nullopt);
            // An unreadable stored value is removed, not left for the next start.
            EXPECT_FALSE(h.defaults->contains(QStringLiteral("currentTaskID")));
        }
    }
}

TEST(AppModelStartup, AssigningEqualValuesSavesWithoutNotifying)
{
    ModelHarness h;
    h.putTasks(TaskList({test::task(QStringLiteral("One"))}));
    AppModel& model = h.start();
    test::Emissions tasks(&model, &AppModel::tasksChanged);
    test::Emissions ids(&model, &AppModel::currentTaskIDChanged);
    test::Emissions panes(&model, &AppModel::windowPaneChanged);

    // Deleting the file makes a save visible: an equal assignment must still write tasks.json
    // again.
    QFile::remove(h.path(tasksJson));
    model.setTasks(model.tasks());
    EXPECT_EQ(h.savedTasks(), model.tasks());
    // A stale stored value lets the test see that setting the already-empty id still clears the
    // key.
    h.defaults->setValue(QStringLiteral("currentTaskID"), QStringLiteral("stale"));
    model.setCurrentTaskID(std::nullopt);
    EXPECT_FALSE(h.defaults->contains(QStringLiteral("currentTaskID")));
    model.setWindowPane(Pane::statistics);
    EXPECT_EQ(tasks.size() + ids.size() + panes.size(), 0);

    model.setWindowPane(Pane::whatsNew);
    EXPECT_EQ(panes.size(), 1);
}

TEST(AppModelStartup, TheCurrentTaskIsTheChosenTaskWhileItIsOpen)
{
    ModelHarness h;
    const TaskItem chosen = test::task(QStringLiteral("Chosen"));
    h.putTasks(TaskList({chosen}));
    AppModel& model = h.start();
    EXPECT_EQ(model.currentTask(), std::nullopt);

    model.setCurrentTaskID(chosen.id);
    EXPECT_EQ(model.currentTask()->title, QStringLiteral("Chosen"));
    // Marking the task done hides it as current task while its id stays; marking it open again
    // restores it.
    model.toggleTask(chosen.id);
    EXPECT_EQ(model.currentTask(), std::nullopt);
    model.toggleTask(chosen.id);
    EXPECT_EQ(model.currentTask()->id, chosen.id);

    model.toggleTask(chosen.id);
    model.clearCompletedTasks();
    EXPECT_EQ(model.currentTask(), std::nullopt);
    // After clearing completed tasks, the chosen task no longer exists, yet its id is still kept
    // as the current one.
    EXPECT_EQ(model.currentTaskID(), chosen.id);
}

TEST(AppModelStartup, TheAppearanceIsAppliedOnTheNextTurnOfTheEventLoop)
{
    ModelHarness h;
    h.defaults->setValue(QStringLiteral("appearance"), QStringLiteral("dark"));
    h.start();
    // Nothing is applied during start itself; waitUntil turns the event loop until the scheme
    // arrives.
    EXPECT_TRUE(h.system->schemes.isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return !h.system->schemes.isEmpty(); }));
    EXPECT_EQ(h.system->schemes, QList({SystemServices::ColorScheme::dark}));
}

TEST(AppModelStartup, PermissionIsAskedWhenNotificationsOrAReactingGuardAreOn)
{
    struct Case {
        bool notifications;
        const char* guardMode;
        bool asked;
    };
    // Permission is asked when notifications are on or the guard mode is nudge or hide; track
    // alone asks nothing.
    const Case cases[] = {
        {true, "off", true},
        {false, "nudge", true},
        {false, "hide", true},
        {false, "track", false},
    };
    for (const Case& c : cases) {
        ModelHarness h;
        h.defaults->setValue(QStringLiteral("notificationsEnabled"), c.notifications);
        h.defaults->setValue(QStringLiteral("focusGuardMode"), QString::fromUtf8(c.guardMode));
        h.start();
        EXPECT_EQ(h.center->calls.contains(QStringLiteral("authorization")), c.asked)
            << c.guardMode;
    }
}

TEST(AppModelStartup, TheReleaseNotesOpenOnlyForANewerVersion)
{
    struct Case {
        std::optional<QString> stored;
        QString running;
        bool data;
        bool notes;
        bool opened;
    };
    // Versions compare by number, not as text: 1.10 is newer than 1.9. A missing stored version
    // opens the notes only when data existed, and no notes never opens them.
    const Case cases[] = {
        {QStringLiteral("1.9"), QStringLiteral("1.10"), false, true, true},
        {QStringLiteral("1.10"), QStringLiteral("1.9"), true, true, false},
        {QStringLiteral("1.10"), QStringLiteral("1.10"), true, true, false},
        {std::nullopt, QStringLiteral("1.10"), false, true, false},
        {std::nullopt, QStringLiteral("1.10"), true, true, true},
        {QStringLiteral("1.9"), QStringLiteral("1.10"), true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or("none").toStdString() + " -> " + c.running.toStdString());
        ModelHarness h;
        h.bundle.shortVersion = c.running;
        h.releaseNotes = c.notes;
        if (c.stored) {
            h.defaults->setValue(QStringLiteral("lastSeenVersion"), *c.stored);
        }
        if (c.data) {
            h.putTasks(TaskList({test::task(QStringLiteral("Kept"))}));
        }
        AppModel& model = h.start();
        int opened = 0;
        // The hook is set after start and before the check, so only showWhatsNewIfUpdated can
        // trigger it.
        model.showWhatsNewAfterUpdate = [&] { ++opened; };
        model.showWhatsNewIfUpdated();
        EXPECT_EQ(opened, c.opened ? 1 : 0);
        // The running version is stored in every case, including a downgrade, an equal version and
        // a build without notes.
        EXPECT_EQ(h.defaults->value(QStringLiteral("lastSeenVersion")), DefaultsValue(c.running));
    }
}
