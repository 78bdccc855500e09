// Saves that fail: said on the desktop where the user looks, and at quit tried for a few seconds
// more before the journal says what was lost.

#include "AppModelHarness.h"
#include "core/base/Log.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pendril;
using test::ModelHarness;

namespace {

const QString tasksJson = QStringLiteral("tasks.json");
const QString sessionsJson = QStringLiteral("sessions.json");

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
