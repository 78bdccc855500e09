// Reading the data files: off the main thread after the tray is up, with the changes that wait
// for it; the recovery of damaged files from the newest backup; what saves cut short left.

#include "AppModelHarness.h"
#include "core/base/Log.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

using namespace pendril;
using test::backupAt;
using test::HeldFixture;
using test::ModelHarness;
using test::sessionsJson;
using test::tasksJson;
using test::titles;

namespace {

// Builds the notice expected when damaged files had no backup. For example, parts "tasks and focus
// history" gives "Pendril couldn't read your tasks and focus history, and there was no backup to
// restore…".
QString noBackupText(const QString& parts)
{
    return QStringLiteral("Pendril couldn't read your ") + parts +
           QStringLiteral(", and there was no backup to restore. The damaged file was kept in "
                          "the data folder.");
}

} // namespace

// The read is queued only once the event loop turns, and nothing shows until the worker runs it.
// When the data lands, each of the five signals fires exactly once.
TEST(DataFiles, TheDataArrivesAfterTheTrayAndWhatShowsItLearnsOfItOnce)
{
    HeldFixture f;
    AppModel& model = *f.model;
    // Each Emissions records one signal of the model, so size() counts how often that signal
    // fired.
    const test::Emissions tasks(&model, &AppModel::tasksChanged);
    const test::Emissions sessions(&model, &AppModel::sessionsChanged);
    const test::Emissions streak(&model, &AppModel::streakChanged);
    const test::Emissions today(&model, &AppModel::todayMinutesChanged);
    const test::Emissions loaded(&model, &AppModel::dataLoaded);

    // Nothing is read while the program puts up its tray: the read waits for the event loop.
    EXPECT_EQ(f.worker->waiting(), 0U);
    // One turn of the event loop hands the read to the worker: its queue goes from zero to one
    // waiting job, but nothing runs yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.worker->waiting(), 1U);
    EXPECT_FALSE(model.isDataLoaded());
    EXPECT_TRUE(model.tasks().items().isEmpty());
    EXPECT_TRUE(model.sessions().isEmpty());
    EXPECT_FALSE(model.hadDataAtLaunch());

    // Running the queued job delivers the file contents, and hadDataAtLaunch turns true only at
    // this point.
    f.worker->runAll();
    EXPECT_TRUE(model.isDataLoaded());
    EXPECT_EQ(titles(model.tasks()), QStringList{QStringLiteral("Plan")});
    EXPECT_EQ(model.sessions().size(), 1);
    EXPECT_TRUE(model.hadDataAtLaunch());
    // The label in each pair names the signal in the failure message when its count is not one.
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

// Each case makes a change before the read has handed back its data, and that change must survive
// the data's arrival.
TEST(DataFiles, AChangeBeforeTheDataArrivesWaitsForItAndIsKept)
{
    const struct {
        const char* what;
        // Whether the event loop ran once first, so that the read is under way.
        bool readBegun;
        // The change runs against a fresh fixture. tasks and sessions are the counts expected
        // afterwards: loaded "Plan" plus "Write" gives 2 tasks, and the loaded session plus the
        // finished focus phase gives 2 sessions.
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
             // Starting the timer and moving the clock to the phase's end makes tick() finish the
             // focus phase, which adds one session.
             f.model->engine().toggle();
             // std::get throws if the status is not Running, so the test stops here if toggle()
             // did not start a phase.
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
        // These checks run before the worker does, so the data must already be in once the change
        // returns.
        EXPECT_TRUE(f.model->isDataLoaded());
        EXPECT_EQ(f.model->tasks().items().size(), c.tasks);
        EXPECT_EQ(f.model->sessions().size(), c.sessions);
        // The saves, and the read's own hand-back, which finds the data in already.
        f.worker->runAll();
        // This delivers the read's hand-back on the main thread. The counts are checked again to
        // show it does not replace the change.
        QCoreApplication::processEvents();
        EXPECT_EQ(f.model->tasks().items().size(), c.tasks);
        EXPECT_EQ(f.h.savedTasks(), f.model->tasks());
        EXPECT_EQ(f.h.savedSessions(), f.model->sessions());
    }
}

// Startup deletes leftover temporaries of interrupted saves, both in the data folder and in
// Backups. Names of another shape, links and folders stay.
TEST(DataFiles, WhatSavesCutShortLeftBehindIsRemovedAndOnlyThat)
{
    ModelHarness h;
    h.putTasks(TaskList({test::task(QStringLiteral("Plan"))}));
    const QString backups = h.data + QStringLiteral("/Backups");
    ASSERT_TRUE(QDir().mkpath(backups));
    // A crash between naming the temporary file and moving it in place leaves it, whatever its
    // age.
    const QByteArray big(1 << 20, 'x');
    // 1 << 20 is 1048576 bytes, the size quoted in the expected log line.
    test::put(h.path(QStringLiteral(".sessions.json.Ab12Cd")), big);
    test::put(h.path(QStringLiteral(".tasks.json.xY9876")), "partial");
    test::put(backups + QStringLiteral("/.daily-2026-03-13.json.Qw3rTy"), "partial");
    // Names that are not ours, or not files of ours, stay.
    const QStringList kept{".notes.txt.Ab12Cd", ".tasks.json.Ab12", "tasks.json.Ab12Cd",
                           ".tasks.json.Ab-2Cd"};
    // Each name differs from the removed ones in one respect: another extension, a four-character
    // suffix, no leading dot, or a dash in the suffix.
    for (const QString& name : kept) {
        test::put(h.path(name), "someone else's");
    }
    test::put(h.root.path() + QStringLiteral("/elsewhere.json"), "not ours");
    // A symlink whose name has the removable shape is still expected to stay.
    ASSERT_TRUE(QFile::link(h.root.path() + QStringLiteral("/elsewhere.json"),
                            h.path(QStringLiteral(".link.json.Ab12Cd"))));
    ASSERT_TRUE(QDir().mkpath(h.path(QStringLiteral(".folder.json.Ab12Cd"))));

    Log::Capture log;
    AppModel& model = h.start();
    ASSERT_TRUE(model.isDataLoaded());

    // Hidden lists the dot-named entries and System also lists links. Both lists are sorted, so
    // their order does not matter.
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

// The tasks file is damaged and there are two backups. The one exported later is used even though
// its file name would sort first, and the history is left as it was.
TEST(DataFiles, DamagedTasksComeBackFromTheNewestBackup)
{
    ModelHarness h;
    const QList<FocusSession> history = {test::focusSession(test::modelT0.addDays(-1))};
    h.putSessions(history);
    // Valid JSON, but title is a number, so the file cannot be read as a task list.
    test::put(h.path(tasksJson), "{\"items\": [{\"title\": 3}]}");
    const TaskList older({test::task(QStringLiteral("Older"))});
    const TaskList newer({test::task(QStringLiteral("Newer"))});
    // The newest export wins whatever the file is called.
    h.putBackup(QStringLiteral("pre-update-9-2026-03-13.json"),
                backupAt(test::modelT0.addDays(-1), newer, {}));
    h.putBackup(QStringLiteral("daily-2026-03-12.json"),
                backupAt(test::modelT0.addDays(-2), older, {}));

    // Pins US English so the notice reads like "Mar 13, 2026" with AM/PM. The old default is
    // restored right after start so later tests are unaffected.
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
    // The hour may have one or two digits, and \s accepts any whitespace before the AM/PM marker.
    EXPECT_TRUE(notice.match(*model.recoveryNotice()).hasMatch())
        << model.recoveryNotice()->toStdString();
    // The damaged file stays beside the new one.
    EXPECT_EQ(h.dataFiles().filter(QStringLiteral("tasks.corrupt-")).size(), 1)
        << h.dataFiles().join(' ').toStdString();
}

// For each damaged combination with no backup, both lists come up empty, unrecoveredData is set,
// and the notice names only what was damaged.
TEST(DataFiles, DamagedFilesWithoutABackupLeaveEmptyListsAndSaySo)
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
        // The undamaged file is written as a valid empty one, so only the chosen file fails to
        // read.
        test::put(h.path(tasksJson), c.tasksDamaged ? "not json" : "{\"items\": []}");
        test::put(h.path(sessionsJson), c.sessionsDamaged ? "[" : "[]");

        AppModel& model = h.start();
        EXPECT_TRUE(model.tasks().items().isEmpty());
        EXPECT_TRUE(model.sessions().isEmpty());
        EXPECT_TRUE(model.unrecoveredData());
        // Files were present, yet nothing readable came from them, so hadDataAtLaunch is expected
        // to be false.
        EXPECT_FALSE(model.hadDataAtLaunch());
        EXPECT_EQ(model.recoveryNotice(), noBackupText(QString::fromUtf8(c.parts)));
        EXPECT_TRUE(model.lockedFiles().isEmpty());

        // The next change writes a new file; the damaged one stays set aside.
        model.addTask(QStringLiteral("Fresh"));
        model.setSessions({test::focusSession(test::modelT0)});
        EXPECT_EQ(h.savedTasks(), model.tasks());
        EXPECT_EQ(h.savedSessions(), model.sessions());
        // One set-aside copy per damaged file: 1 when a single file was damaged, 2 when both were.
        EXPECT_EQ(h.dataFiles().filter(QStringLiteral(".corrupt-")).size(),
                  int(c.tasksDamaged) + int(c.sessionsDamaged));
    }
}

// Each file holds the other's container type, an array for tasks and an object for history. A
// single backup restores both, and the notice names both parts.
TEST(DataFiles, BothFilesDamagedAreRestoredFromOneBackup)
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
    // Only the fixed prefix and the closing period are checked, which keeps the locale-dependent
    // date out of the test.
    EXPECT_TRUE(model.recoveryNotice()->endsWith(QLatin1Char('.')));
}

// A history with one bad entry loads the good ones without a notice, and a copy of the file as it
// was read is kept.
TEST(DataFiles, AHistoryWithSomeBadEntriesLoadsTheRestAndKeepsACopy)
{
    ModelHarness h;
    const QList<FocusSession> good = {test::focusSession(test::modelT0.addDays(-1))};
    h.putSessions(good);
    QByteArray bytes = test::contents(h.path(sessionsJson));
    // Splices an object holding only an id in right after the opening bracket, so it becomes the
    // first array entry, ahead of the good session.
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
