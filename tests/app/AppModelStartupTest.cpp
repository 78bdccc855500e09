#include "AppModelHarness.h"
#include "core/base/Log.h"
#include "core/text/IdText.h"
#include "platform/linux/DefaultsFile.h"
#include "support/EventLoop.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

using namespace pendril;
using test::ModelHarness;

namespace {

const QString tasksJson = QStringLiteral("tasks.json");
const QString sessionsJson = QStringLiteral("sessions.json");

PendrilBackup backupAt(const QDateTime& exportedAt, const TaskList& tasks,
                       const QList<FocusSession>& sessions)
{
    return PendrilBackup(QStringLiteral("1.3"), exportedAt, tasks, sessions, std::nullopt, {});
}

QString noBackupText(const QString& parts)
{
    return QStringLiteral("Pendril couldn't read your ") + parts +
           QStringLiteral(", and there was no backup to restore. The damaged file was kept in "
                          "the data folder.");
}

} // namespace

TEST(AppModelStartup, AFirstStartHasEmptyListsAndWritesNoDataFile)
{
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
    EXPECT_FALSE(QFile::exists(h.data));
    EXPECT_FALSE(h.defaults->contains(QStringLiteral("currentTaskID")));

    model.addTask(QStringLiteral("Write the report"));
    EXPECT_EQ(h.dataFiles(), QStringList({tasksJson}));
    EXPECT_EQ(h.savedTasks(), model.tasks());
}

TEST(AppModelStartup, WhatSavesCutShortLeftBehindIsRemovedAndOnlyThat)
{
    ModelHarness h;
    h.putTasks(TaskList({test::task(QStringLiteral("Plan"))}));
    const QString backups = h.data + QStringLiteral("/Backups");
    ASSERT_TRUE(QDir().mkpath(backups));
    // A crash between naming the temporary file and moving it in place leaves it, whatever its
    // age.
    const QByteArray big(1 << 20, 'x');
    test::put(h.path(QStringLiteral(".sessions.json.Ab12Cd")), big);
    test::put(h.path(QStringLiteral(".tasks.json.xY9876")), "partial");
    test::put(backups + QStringLiteral("/.daily-2026-03-13.json.Qw3rTy"), "partial");
    // Names that are not ours, or not files of ours, stay.
    const QStringList kept{".notes.txt.Ab12Cd", ".tasks.json.Ab12", "tasks.json.Ab12Cd",
                           ".tasks.json.Ab-2Cd"};
    for (const QString& name : kept) {
        test::put(h.path(name), "someone else's");
    }
    test::put(h.root.path() + QStringLiteral("/elsewhere.json"), "not ours");
    ASSERT_TRUE(QFile::link(h.root.path() + QStringLiteral("/elsewhere.json"),
                            h.path(QStringLiteral(".link.json.Ab12Cd"))));
    ASSERT_TRUE(QDir().mkpath(h.path(QStringLiteral(".folder.json.Ab12Cd"))));

    Log::Capture log;
    AppModel& model = h.start();
    ASSERT_TRUE(model.isDataLoaded());

    QStringList left = QDir(h.data).entryList(QDir::AllEntries | QDir::Hidden |
                                              QDir::NoDotAndDotDot | QDir::System);
    left.sort();
    QStringList expected =
        kept + QStringList{".folder.json.Ab12Cd", ".link.json.Ab12Cd", "Backups", "tasks.json"};
    expected.sort();
    EXPECT_EQ(left, expected);
    EXPECT_FALSE(QFile::exists(backups + QStringLiteral("/.daily-2026-03-13.json.Qw3rTy")));
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("Pendril: removed .sessions.json.Ab12Cd (1048576 bytes), left behind by a "
                       "save that was cut short")))
        << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(model.tasks().items().size(), 1);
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
    EXPECT_FALSE(QFile::exists(oldFolder));
    EXPECT_EQ(h.defaults->value(QStringLiteral("migratedFromVask")), DefaultsValue(true));

    // Done once: a later start leaves a new old folder and the old settings alone.
    QDir().mkpath(oldFolder);
    h.start();
    EXPECT_TRUE(QFile::exists(oldFolder));
    EXPECT_EQ(opened, 1);
}

TEST(AppModelStartup, WithADataFolderPresentOnlyMissingSettingsAreCopied)
{
    ModelHarness h;
    const QString oldFolder = h.root.path() + QStringLiteral("/data/Vask");
    QDir().mkpath(oldFolder);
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
    EXPECT_EQ(model.settings().dailyGoalMinutes(), 90);
    EXPECT_EQ(model.settings().dayStartHour(), 6);
    EXPECT_EQ(h.defaults->value(QStringLiteral("migratedFromVask")), DefaultsValue(true));
}

TEST(AppModelStartup, DamagedTasksComeBackFromTheNewestBackup)
{
    ModelHarness h;
    const QList<FocusSession> history = {test::focusSession(test::modelT0.addDays(-1))};
    h.putSessions(history);
    test::put(h.path(tasksJson), "{\"items\": [{\"title\": 3}]}");
    const TaskList older({test::task(QStringLiteral("Older"))});
    const TaskList newer({test::task(QStringLiteral("Newer"))});
    // The newest export wins whatever the file is called.
    h.putBackup(QStringLiteral("pre-update-9-2026-03-13.json"),
                backupAt(test::modelT0.addDays(-1), newer, {}));
    h.putBackup(QStringLiteral("daily-2026-03-12.json"),
                backupAt(test::modelT0.addDays(-2), older, {}));

    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AppModel& model = h.start();
    QLocale::setDefault(saved);
    EXPECT_EQ(model.tasks(), newer);
    EXPECT_EQ(h.savedTasks(), newer);
    EXPECT_EQ(model.sessions(), history);
    EXPECT_FALSE(model.unrecoveredData());
    EXPECT_TRUE(model.hadDataAtLaunch());
    EXPECT_TRUE(model.lockedFiles().isEmpty());
    ASSERT_TRUE(model.recoveryNotice());
    // The abbreviated date and the short time, in the local zone (the same day in both zones
    // the tests run in).
    static const QRegularExpression notice(
        QStringLiteral("^Pendril couldn't read your tasks, so it restored them from the backup of "
                       "Mar 13, 2026 \\d{1,2}:\\d\\d\\s[AP]M\\.$"));
    EXPECT_TRUE(notice.match(*model.recoveryNotice()).hasMatch())
        << model.recoveryNotice()->toStdString();
    // The damaged file stays beside the new one.
    EXPECT_EQ(h.dataFiles().filter(QStringLiteral("tasks.corrupt-")).size(), 1)
        << h.dataFiles().join(' ').toStdString();
}

TEST(AppModelStartup, DamagedFilesWithoutABackupLeaveEmptyListsAndSaySo)
{
    struct Case {
        bool tasksDamaged;
        bool sessionsDamaged;
        const char* parts;
    };
    const Case cases[] = {
        {true, false, "tasks"},
        {false, true, "focus history"},
        {true, true, "tasks and focus history"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parts);
        ModelHarness h;
        QDir().mkpath(h.data);
        test::put(h.path(tasksJson), c.tasksDamaged ? "not json" : "{\"items\": []}");
        test::put(h.path(sessionsJson), c.sessionsDamaged ? "[" : "[]");

        AppModel& model = h.start();
        EXPECT_TRUE(model.tasks().items().isEmpty());
        EXPECT_TRUE(model.sessions().isEmpty());
        EXPECT_TRUE(model.unrecoveredData());
        EXPECT_FALSE(model.hadDataAtLaunch());
        EXPECT_EQ(model.recoveryNotice(), noBackupText(QString::fromUtf8(c.parts)));
        EXPECT_TRUE(model.lockedFiles().isEmpty());

        // The next change writes a new file; the damaged one stays set aside.
        model.addTask(QStringLiteral("Fresh"));
        model.setSessions({test::focusSession(test::modelT0)});
        EXPECT_EQ(h.savedTasks(), model.tasks());
        EXPECT_EQ(h.savedSessions(), model.sessions());
        EXPECT_EQ(h.dataFiles().filter(QStringLiteral(".corrupt-")).size(),
                  int(c.tasksDamaged) + int(c.sessionsDamaged));
    }
}

TEST(AppModelStartup, BothFilesDamagedAreRestoredFromOneBackup)
{
    ModelHarness h;
    QDir().mkpath(h.data);
    test::put(h.path(tasksJson), "[]");
    test::put(h.path(sessionsJson), "{}");
    const TaskList tasks({test::task(QStringLiteral("Kept"))});
    const QList<FocusSession> sessions = {test::focusSession(test::modelT0.addDays(-3))};
    h.putBackup(QStringLiteral("daily-2026-03-13.json"),
                backupAt(test::modelT0.addDays(-1), tasks, sessions));

    AppModel& model = h.start();
    EXPECT_EQ(model.tasks(), tasks);
    EXPECT_EQ(model.sessions(), sessions);
    EXPECT_EQ(h.savedTasks(), tasks);
    EXPECT_EQ(h.savedSessions(), sessions);
    ASSERT_TRUE(model.recoveryNotice());
    EXPECT_TRUE(model.recoveryNotice()->startsWith(
        QStringLiteral("Pendril couldn't read your tasks and focus history, so it restored them "
                       "from the backup of ")));
    EXPECT_TRUE(model.recoveryNotice()->endsWith(QLatin1Char('.')));
}

TEST(AppModelStartup, AHistoryWithSomeBadEntriesLoadsTheRestAndKeepsACopy)
{
    ModelHarness h;
    const QList<FocusSession> good = {test::focusSession(test::modelT0.addDays(-1))};
    h.putSessions(good);
    QByteArray bytes = test::contents(h.path(sessionsJson));
    bytes.insert(bytes.indexOf('[') + 1, "{\"id\": 7},");
    test::put(h.path(sessionsJson), bytes);

    Log::Capture log;
    AppModel& model = h.start();
    EXPECT_EQ(model.sessions(), good);
    EXPECT_EQ(model.recoveryNotice(), std::nullopt);
    EXPECT_FALSE(model.unrecoveredData());
    EXPECT_TRUE(model.lockedFiles().isEmpty());
    // The file as it was, skipped entry included, is kept beside it.
    EXPECT_EQ(h.dataFiles().filter(QStringLiteral("sessions.")).size(), 2)
        << h.dataFiles().join(' ').toStdString();
}

TEST(AppModelStartup, AFileThatCannotBeSetAsideIsNeverWrittenOver)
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

TEST(AppModelStartup, ALockedHistoryIsRestoredInMemoryOnly)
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

TEST(AppModelStartup, SaveProblemsAreKeptPerFile)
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

TEST(AppModelStartup, AFailedSaveIsKeptUntilItIsWritten)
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

TEST(AppModelStartup, RetriesBackOffWhileTheProblemLastsAndStopOnceWritten)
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

TEST(AppModelStartup, AFailedSettingsSaveShowsAndIsKeptLikeADataFile)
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

TEST(AppModelStartup, TheStoredCurrentTaskIsReadOnceAndWrittenBackInOneForm)
{
    struct Case {
        std::optional<DefaultsValue> stored;
        bool valid;
    };
    const QUuid id = QUuid::createUuid();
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
            EXPECT_EQ(h.defaults->value(QStringLiteral("currentTaskID")),
                      DefaultsValue(IdText::format(id)));
        } else {
            EXPECT_EQ(model.currentTaskID(), std::nullopt);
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

    QFile::remove(h.path(tasksJson));
    model.setTasks(model.tasks());
    EXPECT_EQ(h.savedTasks(), model.tasks());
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
    model.toggleTask(chosen.id);
    EXPECT_EQ(model.currentTask(), std::nullopt);
    model.toggleTask(chosen.id);
    EXPECT_EQ(model.currentTask()->id, chosen.id);

    model.toggleTask(chosen.id);
    model.clearCompletedTasks();
    EXPECT_EQ(model.currentTask(), std::nullopt);
    EXPECT_EQ(model.currentTaskID(), chosen.id);
}

TEST(AppModelStartup, TheAppearanceIsAppliedOnTheNextTurnOfTheEventLoop)
{
    ModelHarness h;
    h.defaults->setValue(QStringLiteral("appearance"), QStringLiteral("dark"));
    h.start();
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
