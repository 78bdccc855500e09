/*
 * Tests SaveLoss::tasks and SaveLoss::sessions, which compare what the file holds, or nullopt when
 * it can't be read, with what this run holds and name in one sentence what the run would lose; an
 * empty string means nothing. Moments that differ only below the second count as equal, since the
 * file keeps them to the second.
 */
#include "app/SaveLoss.h"

#include "AppModelHarness.h"

#include <gtest/gtest.h>

using namespace pendril;

namespace {

// Returns a copy with only the title changed, so the list sees the same record with a new title.
TaskItem renamed(TaskItem item, const QString& title)
{
    item.title = title;
    return item;
}

// The record as this run holds it when it was made or changed now: its moments carry
// milliseconds, which the file does not keep.
TaskItem withMilliseconds(TaskItem item)
{
    item.createdAt = item.createdAt.addMSecs(250);
    if (item.completedAt) {
        // Only a done task has a completion moment to shift.
        item.completedAt = item.completedAt->addMSecs(750);
    }
    return item;
}

FocusSession withMilliseconds(FocusSession session)
{
    session.start = session.start.addMSecs(250);
    session.end = session.end.addMSecs(750);
    return session;
}

} // namespace

TEST(SaveLoss, NamesWhatTheTaskFileLacks)
{
    const TaskItem a = test::task(QStringLiteral("A"));
    const TaskItem b = test::task(QStringLiteral("B"));
    const TaskItem done = test::task(QStringLiteral("Done"), true);
    QList<TaskItem> many;
    // Twelve added tasks: the message names the first ten and counts the other 2.
    for (int i = 1; i <= 12; ++i) {
        many << test::task(QStringLiteral("T%1").arg(i));
    }
    // A title of 70 characters; the changed message cuts it to 60 and adds an ellipsis.
    const TaskItem longTitle = test::task(QString(70, u'x'));
    const struct {
        const char* what;
        std::optional<TaskList> onDisk;
        TaskList held;
        QString lost;
    } cases[] = {
        {"nothing", TaskList({a, b}), TaskList({a, b}), {}},
        {"the order alone", TaskList({a, b}), TaskList({b, a}), "the order of the tasks"},
        {"a file that can't be read", std::nullopt, TaskList({a, b}),
         R"(the whole task list as it stood: 2 tasks, "A", "B")"},
        {"an empty list over a file that can't be read", std::nullopt, TaskList(), {}},
        {"many added", TaskList(), TaskList(many),
         R"(added "T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8", "T9", "T10" and 2 more)"},
        {"a long title", TaskList({longTitle}), TaskList({renamed(longTitle, QString(70, u'y'))}),
         QStringLiteral("changed \"") + QString(60, u'y') + QStringLiteral("…\"")},
        {"moments the file keeps to the second",
         TaskList({a, done}),
         TaskList({withMilliseconds(a), withMilliseconds(done)}),
         {}},
        {"the order, with such moments", TaskList({a, b}),
         TaskList({withMilliseconds(b), withMilliseconds(a)}), "the order of the tasks"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaveLoss::tasks(c.onDisk, c.held), c.lost) << c.what;
    }
}

TEST(SaveLoss, SpansTheSessionsTheHistoryFileLacks)
{
    // A UTC calendar, so the spans in the messages print in UTC.
    const Calendar utc(QTimeZone::utc());
    const FocusSession first = test::focusSession(test::modelT0.addDays(-1)); // 13:35-14:00
    const FocusSession second = test::focusSession(test::modelT0);
    // Same session with another task, so it counts as changed rather than as removed and added.
    FocusSession edited = second;
    edited.taskID = QUuid::createUuid();
    const struct {
        const char* what;
        std::optional<QList<FocusSession>> onDisk;
        QList<FocusSession> held;
        QString lost;
    } cases[] = {
        {"one added", QList{first}, QList{first, second},
         "added 1 session from 2026-03-14 13:35 to 14:00"},
        {"over two days", QList<FocusSession>(), QList{first, second},
         "added 2 sessions from 2026-03-13 13:35 to 2026-03-14 14:00"},
        {"removed and changed", QList{first, second}, QList{edited},
         "changed 1 session; removed 1 session from 2026-03-13 13:35 to 14:00"},
        {"a file that can't be read", std::nullopt, QList{second},
         "the whole history as it stood: 1 session from 2026-03-14 13:35 to 14:00"},
        {"moments the file keeps to the second",
         QList{first, second},
         QList{withMilliseconds(first), withMilliseconds(second)},
         {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaveLoss::sessions(c.onDisk, c.held, utc), c.lost) << c.what;
    }
}
