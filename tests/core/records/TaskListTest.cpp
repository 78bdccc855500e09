/*
 * Checks TaskList's order rule and edits. normalize puts open tasks first in their own order, then
 * done tasks newest completion first, keeping ties stable. add trims and cuts the title and
 * inserts the task before the first done task. The other checks cover marking done, drag moves,
 * per-id edits, removals and the {"items": [...]} JSON form. The helpers create every task at the
 * fixed moment t0 and give each a fresh id.
 */
#include "core/records/TaskList.h"

#include "core/json/StrictJson.h"
#include "support/JsonEdit.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pendril;

namespace {

const QDateTime t0 = QDateTime(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC);

// A task counts as done when flagged or when given a completion date, so task("B", date) is done
// too; doneTask makes undated done tasks possible.
TaskItem task(const char* title, std::optional<QDateTime> completedAt = std::nullopt,
              bool done = false)
{
    TaskItem item;
    item.id = QUuid::createUuid();
    item.title = QString::fromUtf8(title);
    item.createdAt = t0;
    item.isDone = done || completedAt.has_value();
    item.completedAt = completedAt;
    return item;
}

TaskItem doneTask(const char* title, std::optional<QDateTime> completedAt)
{
    return task(title, completedAt, true);
}

QStringList titles(const TaskList& list)
{
    QStringList result;
    for (const TaskItem& item : list.items()) {
        result.append(item.title);
    }
    return result;
}

QString repeated(const QString& piece, int count)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        text += piece;
    }
    return text;
}

} // namespace

TEST(TaskList, NormalizeOrdersOpenThenDoneNewestFirst)
{
    // A and C stay first in their order, D (t0 + 2 h) comes before B (t0 + 1 h), and the undated E
    // goes last.
    TaskList list({task("A"), doneTask("B", t0.addSecs(3600)), task("C"),
                   doneTask("D", t0.addSecs(7200)), doneTask("E", std::nullopt)});
    list.normalize();
    EXPECT_EQ(titles(list), (QStringList{"A", "C", "D", "B", "E"}));

    // Equal completion dates keep their order, however often the list is normalized.
    TaskList ties({doneTask("X", t0), doneTask("Y", t0), doneTask("Z", t0), task("O")});
    // Normalizing three times must give the same order each time, so equal dates are never
    // reshuffled.
    for (int i = 0; i < 3; ++i) {
        ties.normalize();
    }
    EXPECT_EQ(titles(ties), (QStringList{"O", "X", "Y", "Z"}));

    // A missing date is the moment 0001-01-01T00:00:00Z: a tie with a task done at that very
    // moment keeps the listed order, and a task done even earlier goes after it.
    const QDateTime yearOne(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    // Later sorts first; Undated and Year one tie and keep their listed order; Earlier, one second
    // before year one, goes last.
    TaskList early({doneTask("Undated", std::nullopt), doneTask("Earlier", yearOne.addSecs(-1)),
                    doneTask("Year one", yearOne), doneTask("Later", yearOne.addSecs(1))});
    early.normalize();
    EXPECT_EQ(titles(early), (QStringList{"Later", "Undated", "Year one", "Earlier"}));
}

TEST(TaskList, AddCleansTheTitleAndInsertsBeforeTheFirstDoneTask)
{
    TaskList list;
    // Surrounding spaces and the newline are trimmed; the new task starts open, undated and with
    // zero estimated and completed pomodoros.
    const auto first = list.add(QStringLiteral("  Write report \n"), t0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title, QStringLiteral("Write report"));
    EXPECT_FALSE(first->isDone);
    EXPECT_FALSE(first->completedAt);
    EXPECT_EQ(first->createdAt, t0);
    EXPECT_EQ(first->estimatedPomodoros, 0);
    EXPECT_EQ(first->completedPomodoros, 0);
    EXPECT_EQ(list.items(), QList<TaskItem>{*first});

    // With a done task at the end, Second is inserted just before it, after the open Write report.
    list = TaskList(list.items() + QList<TaskItem>{doneTask("Done", t0)});
    list.add(QStringLiteral("Second"), t0);
    EXPECT_EQ(titles(list), (QStringList{"Write report", "Second", "Done"}));

    // When every task is done, the new one goes to the front.
    TaskList doneFirst({doneTask("Done", t0)});
    doneFirst.add(QStringLiteral("New"), t0);
    EXPECT_EQ(titles(doneFirst), (QStringList{"New", "Done"}));

    // A title of only whitespace, including the line separator U+2028, adds nothing and returns no
    // task; each task that is added gets its own id.
    EXPECT_FALSE(list.add(QStringLiteral(" \n\t\u2028 "), t0));
    EXPECT_EQ(list.items().size(), 3);
    EXPECT_NE(list.items()[0].id, list.items()[1].id);
}

TEST(TaskList, TitlesAreCutAtThreeHundredCharacters)
{
    const struct {
        QString title;
        QString expected;
    } cases[] = {
        {repeated(QStringLiteral("a"), 301), repeated(QStringLiteral("a"), 300)},
        // Each family emoji is five code points and eight UTF-16 units, but one character.
        {repeated(QString::fromUtf16(u"\U0001F468\u200D\U0001F469\u200D\U0001F467"), 300),
         repeated(QString::fromUtf16(u"\U0001F468\u200D\U0001F469\u200D\U0001F467"), 300)},
        {repeated(QString::fromUtf16(u"\U0001F1EB\U0001F1F7"), 302),
         repeated(QString::fromUtf16(u"\U0001F1EB\U0001F1F7"), 300)},
        // The cut is not trimmed again.
        {repeated(QStringLiteral("a"), 299) + QStringLiteral("  b"),
         repeated(QStringLiteral("a"), 299) + u' '},
    };
    // The cut counts characters as a reader sees them: 300 family emoji (2400 UTF-16 units) are
    // kept whole, and 302 two-code-point flags become 300. In the last case, trimming happens
    // before the cut, so 299 a's plus a space remain with the trailing space kept.
    for (const auto& c : cases) {
        TaskList list;
        const auto added = list.add(c.title, t0);
        ASSERT_TRUE(added);
        EXPECT_EQ(added->title, c.expected);
    }
}

TEST(TaskList, SetDoneStampsOrClearsWithoutMoving)
{
    TaskList list({task("A"), task("B")});
    const QUuid a = list.items()[0].id;
    // Marking done stamps the given time but leaves the task in place; marking done again
    // overwrites the date, marking open clears it, and an unknown id leaves the list equal to
    // before.
    list.setDone(a, true, t0);
    EXPECT_EQ(titles(list), (QStringList{"A", "B"}));
    EXPECT_EQ(list[a]->completedAt, t0);
    list.setDone(a, true, t0.addSecs(60));
    EXPECT_EQ(list[a]->completedAt, t0.addSecs(60));
    list.setDone(a, false, t0.addSecs(120));
    EXPECT_FALSE(list[a]->isDone);
    EXPECT_FALSE(list[a]->completedAt);
    const TaskList before = list;
    list.setDone(QUuid::createUuid(), true, t0);
    EXPECT_EQ(list, before);
}

TEST(TaskList, MoveFollowsTheDragAndNormalizes)
{
    const struct {
        std::set<qsizetype> offsets;
        qsizetype destination;
        QStringList expected;
    } cases[] = {
        {{0}, 3, {"B", "C", "A"}},     {{2}, 0, {"C", "A", "B"}},  {{0, 2}, 1, {"A", "C", "B"}},
        {{0, 7}, 3, {"B", "C", "A"}},  {{1}, -5, {"B", "A", "C"}}, {{0}, 99, {"B", "C", "A"}},
        {{-1, 3}, 0, {"A", "B", "C"}},
    };
    for (const auto& c : cases) {
        TaskList list({task("A"), task("B"), task("C")});
        list.move(c.offsets, c.destination);
        EXPECT_EQ(titles(list), c.expected) << c.destination;
    }

    // A done task dragged among the open ones returns to its place; an open task dragged below
    // a done one ends last among the open tasks.
    TaskList mixed({task("A"), task("B"), doneTask("D", t0)});
    // After the move the list is normalized, which puts D back after the open tasks; A dragged
    // past D ends last among the open tasks.
    mixed.move({2}, 0);
    EXPECT_EQ(titles(mixed), (QStringList{"A", "B", "D"}));
    mixed.move({0}, 3);
    EXPECT_EQ(titles(mixed), (QStringList{"B", "A", "D"}));

    // Only out-of-range offsets: not even normalized.
    TaskList unnormalized({doneTask("D", t0), task("A")});
    // The done D stays above the open A, which shows normalize did not run.
    unnormalized.move({5, 9}, 0);
    EXPECT_EQ(titles(unnormalized), (QStringList{"D", "A"}));
}

TEST(TaskList, RenameEstimateAndCreditActOnTheFirstTaskWithTheId)
{
    TaskItem first = task("First");
    TaskItem twin = task("Twin");
    // Both tasks share one id: rename, setEstimate and creditPomodoro change only the first, while
    // remove drops both.
    twin.id = first.id;
    TaskList list({first, twin});

    list.rename(first.id, QStringLiteral("  Renamed "));
    // A whitespace-only title and an unknown id leave the titles as they were.
    list.rename(first.id, QStringLiteral(" \n "));
    list.rename(QUuid::createUuid(), QStringLiteral("Nobody"));
    // A negative estimate is stored as 0, while 5000 is kept as given.
    list.setEstimate(first.id, -3);
    list.creditPomodoro(first.id);
    list.creditPomodoro(first.id);
    EXPECT_EQ(titles(list), (QStringList{"Renamed", "Twin"}));
    EXPECT_EQ(list[first.id]->title, QStringLiteral("Renamed"));
    EXPECT_EQ(list.items()[0].estimatedPomodoros, 0);
    EXPECT_EQ(list.items()[0].completedPomodoros, 2);
    EXPECT_EQ(list.items()[1].completedPomodoros, 0);

    list.setEstimate(first.id, 5000);
    EXPECT_EQ(list.items()[0].estimatedPomodoros, 5000);

    list.remove(first.id);
    EXPECT_TRUE(list.items().isEmpty());
}

TEST(TaskList, CreditSaturatesAtTheLargestCount)
{
    TaskItem item = task("Long haul");
    // Two credits from one below the maximum stop at qint64's maximum instead of overflowing.
    item.completedPomodoros = std::numeric_limits<qint64>::max() - 1;
    TaskList list({item});
    list.creditPomodoro(item.id);
    list.creditPomodoro(item.id);
    EXPECT_EQ(list.items()[0].completedPomodoros, std::numeric_limits<qint64>::max());
}

TEST(TaskList, RemovalsKeepTheOrderOfTheRest)
{
    TaskList list({task("A"), task("B"), task("C"), doneTask("D", t0), doneTask("E", t0)});
    // open() and done() split the five tasks by their done state, three and two.
    EXPECT_EQ(list.open().size(), 3);
    EXPECT_EQ(list.done().size(), 2);
    // removeAll drops the tasks the predicate accepts and clearCompleted drops the done ones; the
    // remaining tasks keep their order.
    list.removeAll([](const TaskItem& item) { return item.title == QStringLiteral("B"); });
    EXPECT_EQ(titles(list), (QStringList{"A", "C", "D", "E"}));
    list.clearCompleted();
    EXPECT_EQ(titles(list), (QStringList{"A", "C"}));
}

TEST(TaskList, JsonFormIsAnObjectWithItems)
{
    TaskList list({task("A"), doneTask("B", t0)});
    // The written JSON is an object with exactly one key, items.
    const JsonValue json = StrictJson::decode(StrictJson::encode(list));
    EXPECT_EQ(json.size(), 1);
    EXPECT_TRUE(json.find("items"));
    EXPECT_EQ(TaskList::fromJson(json), list);

    // Read unchanged: neither normalized nor cleaned.
    TaskList raw({doneTask("B", t0), task("  spaced  ")});
    // Reading neither normalizes nor trims: the done task stays first and the padded title keeps
    // its spaces.
    EXPECT_EQ(TaskList::fromJson(StrictJson::decode(StrictJson::encode(raw))), raw);

    EXPECT_TRUE(TaskList::fromJson(StrictJson::decode(R"({"items": []})")).items().isEmpty());
    // An object without items, or a top-level array, throws.
    EXPECT_THROW(TaskList::fromJson(StrictJson::decode("{}")), JsonError);
    EXPECT_THROW(TaskList::fromJson(StrictJson::decode("[]")), JsonError);
    // The second item's title member is replaced by an empty value; one such bad item makes the
    // whole list fail.
    const QByteArray untitled = test::withMember(StrictJson::encode(list.items()[1]), "title", {});
    const QByteArray broken = test::withMember(
        StrictJson::encode(list), "items",
        test::arrayOf({StrictJson::encode(list.items()[0]), untitled}).toStdString());
    EXPECT_THROW(TaskList::fromJson(StrictJson::decode(broken)), JsonError);
}
