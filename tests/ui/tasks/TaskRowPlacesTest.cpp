/*
 * Tests TaskRowPlaces, which keeps the top of every task row in a list and answers which rows lie
 * at a given height. A row's height comes from a one- or two-line estimate, or from a height set
 * or learned for it. The estimate measures the title with TitleMeasure against the room
 * TaskRow::titleWidthFor leaves. Each test calls rebuild first, then setHeight, learn or
 * markCurrent, then updateTops, and only then reads top, edges, totalHeight, indexAt or range. The
 * fixed heights of 30 and 50 keep every expected value free of font metrics.
 */
#include "ui/tasks/TaskRowPlaces.h"

#include "app/AppModelHarness.h"
#include "ui/tasks/TaskRow.h"
#include "ui/tasks/TaskTitle.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pendril {
namespace {

// Heights a row of one and of two lines takes, kept apart from any font's.
constexpr int oneLine = 30;
constexpr int twoLines = 50;
// The title every estimate case places; narrowestRowForTitle finds the width at which it just
// fits.
const QString title = QStringLiteral("Review pull request #42");

TaskRowPlaces places()
{
    // The pair is what the estimate chooses between: oneLine when the title fits, twoLines when it
    // does not.
    return TaskRowPlaces(TaskTitle::titleFont(), {oneLine, twoLines});
}

// The narrowest row that shows `title` on one line, without a mark or dots.
int narrowestRowForTitle()
{
    TitleMeasure measure(TaskTitle::titleFont());
    const float natural = measure.width(title);
    int width = 0;
    // Grows the row one pixel at a time, with no mark and no dots, until the room left for the
    // title reaches its natural width. The first such width is returned, so one pixel less gives a
    // two-line estimate.
    while (float(TaskRow::titleWidthFor(width, false, 0)) < natural) {
        ++width;
    }
    return width;
}

int heightOf(const TaskRowPlaces& rows, qsizetype index)
{
    // A row's height is the gap between its top and the next one, e.g. tops 0 and 30 give 30.
    return rows.top(index + 1) - rows.top(index);
}

TEST(TaskRowPlaces, EstimatesAHeightFromWhatLeavesRoomForTheTitle)
{
    const int fits = narrowestRowForTitle();
    struct Case {
        const char* what;
        int rowWidth;
        bool current;
        qint64 estimate;
        int height;
    };
    // At exactly `fits`, either the current mark or estimate dots take room from the title and
    // force two lines. A hundred spare pixels absorb both.
    const Case cases[] = {
        {"just fits", fits, false, 0, oneLine},
        {"a pixel too narrow", fits - 1, false, 0, twoLines},
        {"the current-task mark", fits, true, 0, twoLines},
        {"estimate dots", fits, false, 3, twoLines},
        {"wider", fits + 100, true, 3, oneLine},
    };
    for (const Case& c : cases) {
        TaskItem task = test::task(title);
        task.estimatedPomodoros = c.estimate;
        TaskRowPlaces rows = places();
        // The task's own id is passed as current only in the cases that test the mark.
        rows.rebuild({task}, c.current ? std::optional(task.id) : std::nullopt, c.rowWidth);
        // Tops are only recomputed here, so heights read before this call would be stale.
        rows.updateTops();
        EXPECT_EQ(heightOf(rows, 0), c.height) << c.what;
        EXPECT_EQ(rows.totalHeight(), c.height) << c.what;
    }
}

TEST(TaskRowPlaces, AnExactHeightHoldsWhileTheTitleAndTheWidthStay)
{
    const int wide = narrowestRowForTitle() + 100;
    TaskItem task = test::task(title);
    TaskRowPlaces rows = places();
    const auto placed = [&rows, &task](int rowWidth) {
        rows.rebuild({task}, std::nullopt, rowWidth);
        rows.updateTops();
        return heightOf(rows, 0);
    };
    ASSERT_EQ(placed(wide), oneLine);
    // A made row found the estimate off: the changes after keep its height.
    rows.learn(0, task.title, twoLines, wide);
    EXPECT_EQ(placed(wide), twoLines);
    // Any other width, even one pixel wider, falls back to the estimate.
    EXPECT_EQ(placed(wide + 1), oneLine) << "another width";
    EXPECT_EQ(placed(wide), twoLines) << "back at the width it was measured at";
    task.title = QStringLiteral("Review pull request #43");
    // A new title drops the learned height as well.
    EXPECT_EQ(placed(wide), oneLine) << "renamed";
    task.title = title;
    ASSERT_EQ(placed(wide), twoLines);
    // Learning a height equal to the estimate clears what was remembered, so the next line expects
    // the estimate again.
    rows.learn(0, task.title, oneLine, wide);
    EXPECT_EQ(placed(wide), oneLine) << "measured as estimated, nothing is left to remember";
}

TEST(TaskRowPlaces, TheCurrentMarkEstimatesAgainOnlyTasksWithoutARow)
{
    const int fits = narrowestRowForTitle();
    const QList<TaskItem> items{test::task(title), test::task(title)};
    TaskRowPlaces rows = places();
    rows.rebuild(items, std::nullopt, fits);
    rows.updateTops();
    // Task 0 has a made row, which measures itself.
    const auto hasRow = [](qsizetype index) { return index == 0; };
    struct Case {
        std::optional<QUuid> current;
        bool changed;
        std::array<int, 2> heights;
    };
    // Marking task 1, which has no row, at `fits` re-estimates it to two lines. Task 0 keeps one
    // line because its row measures itself. The flag is false only when the same id is marked
    // twice in a row; clearing the mark reports true even though no height moves.
    const Case cases[] = {
        {items[1].id, true, {oneLine, twoLines}},
        {items[1].id, false, {oneLine, twoLines}},
        {items[0].id, true, {oneLine, oneLine}},
        {std::nullopt, true, {oneLine, oneLine}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rows.markCurrent(c.current, items, fits, hasRow), c.changed);
        rows.updateTops();
        EXPECT_EQ(heightOf(rows, 0), c.heights[0]);
        EXPECT_EQ(heightOf(rows, 1), c.heights[1]);
    }
}

TEST(TaskRowPlaces, IndexesAndRangesFollowTheEdges)
{
    TaskRowPlaces rows = places();
    // With no tasks, any band gives the empty range (0, 0).
    EXPECT_EQ(rows.range(-100, 100), (std::pair<qsizetype, qsizetype>(0, 0))) << "no tasks";

    const QList<TaskItem> items{test::task(QStringLiteral("A")), test::task(QStringLiteral("B")),
                                test::task(QStringLiteral("C")), test::task(QStringLiteral("D"))};
    rows.rebuild(items, std::nullopt, 300);
    const int heights[] = {30, 30, 40, 50};
    for (qsizetype index = 0; index < 4; ++index) {
        rows.setHeight(index, heights[index]);
    }
    EXPECT_FALSE(rows.setHeight(0, 30)) << "unchanged";
    rows.updateTops();
    // There are count + 1 edges: the top of each row and then the total height.
    EXPECT_EQ(rows.edges(), (std::vector<int>{0, 30, 60, 100, 150}));
    EXPECT_EQ(rows.totalHeight(), 150);

    // y below 0 clamps to row 0 and y at or past the total gives the count, 4. A boundary such as
    // y = 30 belongs to the row starting there.
    for (const auto& [y, index] : std::vector<std::pair<int, qsizetype>>{
             {-10, 0}, {0, 0}, {29, 0}, {30, 1}, {99, 2}, {100, 3}, {149, 3}, {150, 4}, {999, 4}}) {
        EXPECT_EQ(rows.indexAt(y), index) << y;
    }
    struct Case {
        int from;
        int to;
        std::pair<qsizetype, qsizetype> range;
    };
    // Ranges are half-open [first, last) over the rows the band touches, with `to` exclusive. For
    // example, 0 to 30 covers only row 0, while 29 to 31 covers rows 0 and 1. A reversed band such
    // as 100 to 50 is empty at the row containing `from`.
    const Case cases[] = {
        {-100, 0, {0, 0}},  {-100, 1, {0, 1}},   {0, 30, {0, 1}},
        {29, 31, {0, 2}},   {35, 61, {1, 3}},    {140, 999, {3, 4}},
        {150, 999, {4, 4}}, {-999, 999, {0, 4}}, {100, 50, {3, 3}}, // an empty band
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rows.range(c.from, c.to), c.range) << c.from << " to " << c.to;
    }
}

TEST(TaskRowPlaces, ThePlacesBeforeAChangeStayKnown)
{
    const TaskItem a = test::task(QStringLiteral("A"));
    const TaskItem b = test::task(QStringLiteral("B"));
    const TaskItem c = test::task(QStringLiteral("C"));
    const TaskItem d = test::task(QStringLiteral("D"));
    const TaskItem e = test::task(QStringLiteral("E"));
    TaskRowPlaces rows = places();
    rows.rebuild({a, b, c, d}, std::nullopt, 300);
    const int heights[] = {30, 40, 50, 60};
    for (qsizetype index = 0; index < 4; ++index) {
        rows.setHeight(index, heights[index]);
    }
    rows.updateTops();

    // B and D deleted, C moved to the top, E added.
    rows.rebuild({c, a, e}, std::nullopt, 300);
    rows.updateTops();
    EXPECT_EQ(rows.count(), 3);
    // Tops come from the layout before the rebuild: a at 0, b at 30, c at 30 + 40 = 70. E had no
    // earlier place.
    EXPECT_EQ(rows.earlierTop(a.id), 0);
    EXPECT_EQ(rows.earlierTop(b.id), 30);
    EXPECT_EQ(rows.earlierTop(c.id), 70);
    EXPECT_EQ(rows.earlierTop(e.id), std::nullopt);
    // Counts earlier tasks above the given earlier index that are still present. For index 3, a
    // and c survive out of a, b, c, giving 2. Indexes past the end stay at 2.
    for (const auto& [earlierIndex, kept] : std::vector<std::pair<qsizetype, qsizetype>>{
             {0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {10, 2}}) {
        EXPECT_EQ(rows.keptAbove(earlierIndex), kept) << earlierIndex;
    }
}

} // namespace
} // namespace pendril
