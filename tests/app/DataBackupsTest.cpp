// The backups: one a day with its retry, one before an update, the safety copy before an import,
// the import itself, and all of their file work on the worker.

#include "AppModelHarness.h"
#include "core/base/Log.h"
#include "core/text/IdText.h"
#include "platform/linux/files/DefaultsFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace pendril;
using test::HeldFixture;
using test::ModelHarness;
using test::titles;
using Mode = AppModel::ImportMode;

namespace {

QStringList backupNames(const ModelHarness& h)
{
    // Counts regular files only, sorted by name, so pruned or missing folders and nested
    // directories don't show.
    return QDir(h.data + QStringLiteral("/Backups"))
        .entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(DataBackups, TheDailyBackupIsNamedByTheStatisticsDayAndTheFirstOfTheDayWins)
{
    ModelHarness h;
    // 03:30 on the 15th still belongs to the 14th with the day starting at 04:00.
    h.now = test::localMoment(QDate(2026, 3, 15), QTime(3, 30));
    AppModel& model = h.start();
    // No data at launch and none now, so neither a pre-update nor a daily backup is written.
    model.backUpDaily();
    EXPECT_TRUE(backupNames(h).isEmpty()); // no data at launch and none now

    model.addTask(QStringLiteral("First"));
    model.backUpDaily();
    model.addTask(QStringLiteral("Second"));
    // The second call on the same statistics day leaves the first file as it was; the single task
    // read back below proves it.
    model.backUpDaily();
    EXPECT_EQ(backupNames(h), QStringList({"daily-2026-03-14.json"}));
    // Read through the local file system rather than the harness's failing one, so this is what is
    // on the disk.
    const auto entries = BackupManager::readEntries(model.backups().directory(),
                                                    FileSystem::local(), [&] { return h.now; });
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.constFirst().backup.tasks.items().size(), 1);

    // 04:10 is past the 04:00 day start, so the statistics day is now the 15th and a new daily is
    // written.
    h.now = test::localMoment(QDate(2026, 3, 15), QTime(4, 10));
    model.backUpDaily();
    EXPECT_EQ(backupNames(h), QStringList({"daily-2026-03-14.json", "daily-2026-03-15.json"}));
}

TEST(DataBackups, AFailingDailyBackupIsRetriedWithABackOffNotAtEachOpening)
{
    ModelHarness h;
    h.putTasks(TaskList({test::task(QStringLiteral("Plan"))}));
    h.defaults->setValue(QStringLiteral("lastRunBuild"), QStringLiteral("42"));
    // lastRunBuild is already "42", so no pre-update backup is due and the only writes counted are
    // the dailies.
    h.files.failWritesTo = QStringList{QStringLiteral("daily-2026-03-14.json")};
    Log::Capture log;
    AppModel& model = h.start();
    const auto dailyTries = [&h] {
        return h.files.writesTried.count(QStringLiteral("daily-2026-03-14.json"));
    };

    // The first try fails; each opening of the popover after it tries nothing.
    for (int opening = 0; opening < 5; ++opening) {
        // After the first failed try, openings of the popover do not retry; only the scheduled
        // back-off does.
        model.backUpDaily();
    }
    EXPECT_EQ(dailyTries(), 1);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Pendril: couldn't write backup "
                                                      "daily-2026-03-14.json: ") +
                                       test::FailingFileSystem::detail(QStringLiteral("write"))});
    // The retries wait ever longer, up to an hour, and say nothing new while nothing changes.
    const double waits[] = {60, 120, 240, 480, 960, 1920, 3600, 3600};
    // Each wait doubles from 60 s and is capped at 3600 s. A second before it ends an opening
    // still tries nothing, and the last second fires exactly one retry.
    for (const double wait : waits) {
        EXPECT_EQ(h.scheduler->pendingDelays(), QList<double>{wait});
        const int before = dailyTries();
        h.scheduler->advance(wait - 1);
        model.backUpDaily();
        EXPECT_EQ(dailyTries(), before) << "an opening during the wait of " << wait;
        h.scheduler->advance(1);
        EXPECT_EQ(dailyTries(), before + 1) << wait;
    }
    // Retries that fail the same way add no log line.
    EXPECT_EQ(log.lines().size(), 1);

    // Once it is written the retries end, and the day's file stands.
    h.files.failWritesTo.clear();
    // The next scheduled retry now succeeds, and no further retry is pending.
    h.scheduler->advance(3600);
    EXPECT_EQ(backupNames(h), QStringList{QStringLiteral("daily-2026-03-14.json")});
    EXPECT_TRUE(h.scheduler->pendingDelays().isEmpty());
    const int tries = dailyTries();
    // With the day's file written, an opening does not write it again.
    model.backUpDaily();
    EXPECT_EQ(dailyTries(), tries);

    // A later failure starts again from the shortest wait.
    h.now = h.now.addDays(1);
    // A fresh failure on a new day restarts at the shortest wait rather than at the hour reached
    // before.
    h.files.failWritesTo = QStringList{QStringLiteral("daily-2026-03-15.json")};
    model.backUpDaily();
    EXPECT_EQ(h.scheduler->pendingDelays(), QList<double>{60});
}

TEST(DataBackups, NothingIsBackedUpWhileDamagedDataIsUnrecovered)
{
    ModelHarness h;
    h.putSessions({test::focusSession(test::modelT0.addDays(-1))});
    test::put(h.path(QStringLiteral("tasks.json")), "damaged");
    h.defaults->setValue(QStringLiteral("lastRunBuild"), QStringLiteral("41"));
    Log::Capture log;
    AppModel& model = h.start();
    // tasks.json cannot be read, so the data is unrecovered. A stored build of "41" would normally
    // call for a pre-update backup.
    ASSERT_TRUE(model.unrecoveredData());
    model.backUpDaily();
    // Neither the pre-update nor the daily backup is written, yet lastRunBuild still moves to
    // "42", so this build's pre-update copy is not attempted at a later launch.
    EXPECT_TRUE(backupNames(h).isEmpty());
    EXPECT_EQ(h.defaults->value(QStringLiteral("lastRunBuild")),
              DefaultsValue(QStringLiteral("42")));
}

TEST(DataBackups, APreUpdateBackupIsMadeOncePerNewBuildWhenThereIsData)
{
    struct Case {
        std::optional<QString> storedBuild;
        bool data;
        QStringList backups;
    };
    // Stored build and whether data exists are given per case. A build of 41 with data gives a
    // "41" backup, no stored build with data gives "earlier", no data gives nothing, and the
    // current "42" gives nothing.
    const Case cases[] = {
        {std::nullopt, false, {}},
        {QStringLiteral("41"), true, {"pre-update-41-2026-03-14.json"}},
        {std::nullopt, true, {"pre-update-earlier-2026-03-14.json"}},
        {QStringLiteral("42"), true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedBuild.value_or("none").toStdString());
        ModelHarness h;
        if (c.storedBuild) {
            h.defaults->setValue(QStringLiteral("lastRunBuild"), *c.storedBuild);
        }
        if (c.data) {
            h.putTasks(TaskList({test::task(QStringLiteral("Kept"))}));
        }
        h.start();
        EXPECT_EQ(backupNames(h), c.backups);
        EXPECT_EQ(h.defaults->value(QStringLiteral("lastRunBuild")),
                  DefaultsValue(QStringLiteral("42")));
        // The same build launched again adds no backup, because lastRunBuild already matches it.
        h.start(); // a second launch of the same build
        EXPECT_EQ(backupNames(h), c.backups);
    }
}

TEST(DataBackups, ReplaceTakesTheBackupsDataCurrentTaskAndSettings)
{
    ModelHarness h;
    h.putTasks(TaskList({test::task(QStringLiteral("Old"))}));
    AppModel& model = h.start();
    const TaskItem kept = test::task(QStringLiteral("Imported"));
    const QList<FocusSession> history = {test::focusSession(test::modelT0.addDays(-2))};
    for (const bool held : {true, false}) {
        const PendrilBackup backup(QStringLiteral("1.2"), test::modelT0.addDays(-1),
                                   TaskList({kept}), history, held ? kept.id : QUuid::createUuid(),
                                   {{QStringLiteral("focusMinutes"), SettingValue(qint64(40))}});
        model.importBackup(backup, Mode::replace, BackupManager::SafetyReason::import, nullptr, {});
        EXPECT_EQ(model.tasks(), backup.tasks);
        EXPECT_EQ(h.savedTasks(), backup.tasks);
        EXPECT_EQ(h.savedSessions(), history);
        EXPECT_EQ(model.currentTaskID(), held ? std::optional(kept.id) : std::nullopt);
        EXPECT_EQ(model.settings().focusMinutes(), 40);
    }
    // Both imports run at the same h.now, so their safety copies share one timestamped name and
    // leave a single before-import file.
    EXPECT_EQ(backupNames(h).filter(QStringLiteral("before-import-")).size(), 1);
}

TEST(DataBackups, MergeAddsWhatIsNewAndKeepsTheCurrentTaskAndSettings)
{
    ModelHarness h;
    const TaskItem mine = test::task(QStringLiteral("Mine"));
    h.putTasks(TaskList({mine}));
    h.defaults->setValue(QStringLiteral("currentTaskID"), IdText::format(mine.id));
    AppModel& model = h.start();
    const TaskItem theirs = test::task(QStringLiteral("Theirs"));
    const PendrilBackup backup(QStringLiteral("1.2"), test::modelT0, TaskList({mine, theirs}),
                               {test::focusSession(test::modelT0.addDays(-1))}, theirs.id,
                               {{QStringLiteral("focusMinutes"), SettingValue(qint64(40))}});
    model.importBackup(backup, Mode::merge, BackupManager::SafetyReason::restore, nullptr, {});
    // mine is in both lists with one id and counted once, so two tasks result; the current task
    // and the focus minutes stay as they were.
    EXPECT_EQ(model.tasks().items().size(), 2);
    EXPECT_EQ(model.sessions().size(), 1);
    EXPECT_EQ(h.savedTasks(), model.tasks());
    EXPECT_EQ(model.currentTaskID(), mine.id);
    EXPECT_EQ(model.settings().focusMinutes(), 25);

    // Nothing new: both files are still written.
    QFile::remove(h.path(QStringLiteral("tasks.json")));
    QFile::remove(h.path(QStringLiteral("sessions.json")));
    model.importBackup(backup, Mode::merge, BackupManager::SafetyReason::restore, nullptr, {});
    EXPECT_EQ(h.savedTasks(), model.tasks());
    EXPECT_EQ(h.savedSessions(), model.sessions());
}

TEST(DataBackups, AnImportClearsTheRecoveryState)
{
    ModelHarness h;
    QDir().mkpath(h.data);
    // A broken sessions.json at launch gives a recovery notice; any import, even an empty merge,
    // clears that and the unrecovered state.
    test::put(h.path(QStringLiteral("sessions.json")), "[");
    Log::Capture log;
    AppModel& model = h.start();
    ASSERT_TRUE(model.recoveryNotice());
    model.importBackup(PendrilBackup(QStringLiteral("1"), test::modelT0, TaskList(), {}, {}, {}),
                       Mode::merge, BackupManager::SafetyReason::import, nullptr, {});
    EXPECT_FALSE(model.unrecoveredData());
    EXPECT_EQ(model.recoveryNotice(), std::nullopt);
}

TEST(DataBackups, WithoutASafetyCopyAnImportChangesNothing)
{
    ModelHarness h;
    const TaskItem mine = test::task(QStringLiteral("Mine"));
    h.putTasks(TaskList({mine}));
    h.putSessions({test::focusSession(test::modelT0.addDays(-1))});
    h.defaults->setValue(QStringLiteral("lastRunBuild"), QStringLiteral("42"));
    AppModel& model = h.start();
    model.engine().toggle();
    h.now = h.now.addSecs(120);
    // A regular file where the Backups folder should be makes the safety copy fail for both modes.
    test::put(h.data + QStringLiteral("/Backups"), "a file where the folder belongs");
    const QByteArray tasksBefore = test::contents(h.path(QStringLiteral("tasks.json")));
    const QByteArray sessionsBefore = test::contents(h.path(QStringLiteral("sessions.json")));
    const auto defaultsBefore = h.defaults->values();

    Log::Capture log;
    const PendrilBackup backup(QStringLiteral("1.2"), test::modelT0, TaskList(), {}, {},
                               {{QStringLiteral("focusMinutes"), SettingValue(qint64(40))}});
    for (const Mode mode : {Mode::replace, Mode::merge}) {
        QObject caller;
        // The outer optional records that the callback ran; the inner one holds the failure text,
        // or nullopt on success.
        std::optional<std::optional<QString>> outcome;
        model.importBackup(backup, mode, BackupManager::SafetyReason::import, &caller,
                           [&](const std::optional<QString>& failure) { outcome = failure; });
        // The callback has already run when importBackup returns here, so the failure is reported
        // without a scheduler step.
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(*outcome, QStringLiteral("Pendril couldn't save a copy of your current data "
                                           "first, so nothing was changed."));
    }
    EXPECT_EQ(test::contents(h.path(QStringLiteral("tasks.json"))), tasksBefore);
    EXPECT_EQ(test::contents(h.path(QStringLiteral("sessions.json"))), sessionsBefore);
    EXPECT_EQ(h.defaults->values(), defaultsBefore);
    // Data files, settings and the running focus phase are exactly as they were before the two
    // imports.
    EXPECT_TRUE(model.engine().isRunning());
}

TEST(DataBackups, ARunningFocusPhaseIsRecordedBeforeTheImportApplies)
{
    for (const Mode mode : {Mode::replace, Mode::merge}) {
        ModelHarness h;
        AppModel& model = h.start();
        model.engine().toggle();
        h.now = h.now.addSecs(90);
        const PendrilBackup backup(QStringLiteral("1.2"), test::modelT0, TaskList(),
                                   {test::focusSession(test::modelT0.addDays(-1))}, {}, {});
        model.importBackup(backup, mode, BackupManager::SafetyReason::import, nullptr, {});
        EXPECT_TRUE(model.engine().isIdle());
        // Stopping the phase records it as a session: a merge keeps it next to the imported one,
        // while a replace discards it for the backup's single session.
        EXPECT_EQ(model.sessions().size(), mode == Mode::merge ? 2 : 1);
        // The safety copy was made before the reset, so it does not hold the phase.
        const auto entries = BackupManager::readEntries(model.backups().directory(),
                                                        FileSystem::local(), [&] { return h.now; });
        // No data at the start means no pre-update file, so the only entry is the import's safety
        // copy.
        ASSERT_EQ(entries.size(), 1);
        EXPECT_TRUE(entries.constFirst().backup.sessions.isEmpty());
    }
}

TEST(DataBackups, AllBackupFolderWorkTakesItsTurnOnTheFileWorker)
{
    HeldFixture f;
    AppModel& model = *f.model;
    model.awaitData();
    // The held worker runs nothing until runAll, so everything after this is queued instead of
    // done.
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
    // The fixture's own task "Plan" is kept next to the imported one, and the reset then emptied
    // the sessions.
    EXPECT_EQ(titles(model.tasks()), (QStringList{"Imported", "Plan"}));
    EXPECT_TRUE(model.sessions().isEmpty());
    // The listing came after the import's safety copy and before the reset's, in the order asked.
    ASSERT_TRUE(listing.isFinished());
    QStringList listed;
    for (const BackupManager::Entry& entry : listing.result()) {
        listed << entry.kind();
    }
    listed.sort();
    // The listing saw the launch's pre-update copy and the import's safety copy but not the
    // reset's, because it ran between them.
    EXPECT_EQ(listed, (QStringList{"Before import", "Before update"}));
    // Both safety copies exist, from the import and the reset; pre-update names do not start with
    // "before-".
    EXPECT_EQ(QDir(backups).entryList(QDir::Files).filter(QStringLiteral("before-")).size(), 2);
}

// A replace writes several files (the safety copy, tasks.json, sessions.json, the settings): the
// process killed before any one of its writes leaves, at the next start, the data as it was or as
// the replace made it, whole, and no file of the replace's own behind.
TEST(DataBackups, AReplaceCutShortAtAnyWriteLeavesTheOldDataOrTheNewWhole)
{
    const TaskItem mine = test::task(QStringLiteral("Mine"));
    const TaskItem theirs = test::task(QStringLiteral("Theirs"));
    const PendrilBackup incoming(QStringLiteral("1.2"), test::modelT0, TaskList({theirs}),
                                 {test::focusSession(test::modelT0.addDays(-2)),
                                  test::focusSession(test::modelT0.addDays(-3))},
                                 theirs.id,
                                 {{QStringLiteral("focusMinutes"), SettingValue(qint64(40))}});
    struct State {
        QStringList tasks;
        qsizetype sessions = 0;
        qint64 focusMinutes = 0;
        bool operator==(const State&) const = default;
    };
    const auto describe = [](const State& s) {
        return (s.tasks.join(u'+') +
                QStringLiteral(" / %1 sessions / %2 min").arg(s.sessions).arg(s.focusMinutes))
            .toStdString();
    };
    enum class Action { replace, merge, reset };
    const State before{{QStringLiteral("Mine")}, 1, 30};
    const struct {
        const char* name;
        Action action;
        State after;
    } cases[] = {
        {"replace", Action::replace, {{QStringLiteral("Theirs")}, 2, 40}},
        {"merge", Action::merge, {{QStringLiteral("Mine"), QStringLiteral("Theirs")}, 3, 30}},
        {"reset", Action::reset, {{QStringLiteral("Mine")}, 0, 30}},
    };
    for (const auto& c : cases) {
        bool whole = false;
        // Each round allows one write more before the kill, and it stops at the first round whose
        // action finished with budget to spare.
        for (int writes = 0; !whole; ++writes) {
            SCOPED_TRACE(std::string(c.name) + ", killed after " + std::to_string(writes) +
                         " writes");
            ModelHarness h;
            h.putTasks(TaskList({mine}));
            h.putSessions({test::focusSession(test::modelT0.addDays(-1))});
            const QString settingsPath = h.root.path() + QStringLiteral("/config/defaults.json");
            {
                DefaultsFile settings(settingsPath);
                settings.setValue(QStringLiteral("focusMinutes"), qint64(30));
                settings.setValue(QStringLiteral("lastRunBuild"), QStringLiteral("42"));
            }
            h.defaultsFile = std::make_shared<DefaultsFile>(settingsPath, h.files);
            AppModel& model = h.start();
            model.awaitData();
            // Startup work is drained before the budget is set, so the budget covers only the
            // action.
            h.scheduler->advance(0);

            h.files.writesLeft = writes;
            switch (c.action) {
            case Action::replace:
                model.importBackup(incoming, Mode::replace, BackupManager::SafetyReason::import,
                                   nullptr, {});
                break;
            case Action::merge:
                model.importBackup(incoming, Mode::merge, BackupManager::SafetyReason::restore,
                                   nullptr, {});
                break;
            case Action::reset:
                model.resetStatistics(nullptr, {});
                break;
            }
            // Runs work the action scheduled at once, still under the same budget.
            h.scheduler->advance(0);
            // The kill: whatever was not written by then never is.
            h.model.reset();
            h.defaultsFile.reset();
            // Budget left over means every write the action needed happened.
            whole = h.files.writesLeft > 0;
            // Clearing the optional removes the limit for the next start.
            h.files.writesLeft.reset();

            h.defaultsFile = std::make_shared<DefaultsFile>(settingsPath, h.files);
            AppModel& next = h.start();
            next.awaitData();
            h.scheduler->advance(0);
            const State found{titles(next.tasks()), next.sessions().size(),
                              next.settings().focusMinutes()};
            // Any kill point gives either the old state or the whole new one, never a mix.
            EXPECT_TRUE(found == before || found == c.after) << describe(found);
            if (whole) {
                EXPECT_EQ(found, c.after) << describe(found);
            }
            // What the start found is what the files hold.
            EXPECT_EQ(titles(h.savedTasks()), found.tasks);
            EXPECT_EQ(h.savedSessions().size(), found.sessions);
            // No record or staged file of the action remains after the start finished or rolled it
            // back, and settings live outside the data folder.
            EXPECT_EQ(h.dataFiles(),
                      (QStringList{QStringLiteral("Backups"), QStringLiteral("sessions.json"),
                                   QStringLiteral("tasks.json")}));
            h.model.reset();
            h.defaultsFile.reset();
        }
    }
}

// A replace finished at the next start says so, once, with what was cut short.
TEST(DataBackups, AReplaceFinishedAtTheNextStartSaysWhatItFinished)
{
    ModelHarness h;
    h.putTasks(TaskList({test::task(QStringLiteral("Mine"))}));
    h.putSessions({test::focusSession(test::modelT0.addDays(-1))});
    h.defaults->setValue(QStringLiteral("lastRunBuild"), QStringLiteral("42"));
    AppModel& model = h.start();
    model.awaitData();
    // Killed right after the safety copy and the record.
    h.files.writesLeft = 2;
    model.resetStatistics(nullptr, {});
    h.model.reset();
    h.files.writesLeft.reset();
    EXPECT_EQ(h.savedSessions().size(), 1);
    EXPECT_TRUE(h.dataFiles().contains(QStringLiteral("unfinished-reset.json")));

    Log::Capture log;
    AppModel& next = h.start();
    next.awaitData();
    EXPECT_TRUE(next.sessions().isEmpty());
    // The next start finishes the reset from the record, empties the sessions on disk and says so
    // once.
    EXPECT_TRUE(h.savedSessions().isEmpty());
    EXPECT_EQ(next.recoveryNotice(),
              QStringLiteral("Pendril quit while it was resetting your statistics, so it finished "
                             "that when it started again."));
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("Pendril: finishing the replace of the data that unfinished-reset.json "
                       "records")));
    // The record is deleted once the reset it describes is complete.
    EXPECT_FALSE(h.dataFiles().contains(QStringLiteral("unfinished-reset.json")));
}

// A daily backup that fails is said like a failed save: once on the desktop, as a line in the
// data section, and gone once a later one is written.
TEST(DataBackups, AFailedDailyBackupIsShownOnceAndClearedByALaterOne)
{
    ModelHarness h;
    h.putTasks(TaskList({test::task(QStringLiteral("Plan"))}));
    h.defaults->setValue(QStringLiteral("lastRunBuild"), QStringLiteral("42"));
    h.files.failWritesTo = QStringList{QStringLiteral("daily-2026-03-14.json")};
    AppModel& model = h.start();
    test::Emissions changes(&model, &AppModel::backupErrorChanged);
    // One failed daily backup sets backupError, emits one change and posts one notice.
    model.backUpDaily();
    const QString problem =
        QStringLiteral("Pendril couldn't write today's backup (daily-2026-03-14.json): ") +
        test::FailingFileSystem::message(QStringLiteral("write"));
    EXPECT_EQ(model.backupError(), problem);
    EXPECT_EQ(changes.size(), 1);
    const auto backupNotices = [&h] {
        QStringList bodies;
        for (const auto& request : h.center->added) {
            if (request.identifier == Notifier::backupIdentifier) {
                bodies << request.content.body;
            }
        }
        return bodies;
    };
    // The desktop notice adds that a retry will follow.
    EXPECT_EQ(backupNotices(),
              QStringList{problem + QStringLiteral(". Pendril tries again later.")});

    // The retries fail the same way: nothing new is said.
    h.scheduler->advance(60);
    // The first two retries fail in the same way, so no new notice or change signal appears.
    h.scheduler->advance(120);
    EXPECT_EQ(backupNotices().size(), 1);
    EXPECT_EQ(changes.size(), 1);

    h.files.failWritesTo.clear();
    // The third retry, after 240 s, succeeds: the error clears with a second signal and the
    // delivered notice is withdrawn.
    h.scheduler->advance(240);
    EXPECT_EQ(model.backupError(), std::nullopt);
    EXPECT_EQ(changes.size(), 2);
    EXPECT_TRUE(
        h.center->calls.contains(QStringLiteral("removeDelivered ") + Notifier::backupIdentifier));
}
