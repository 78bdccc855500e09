/*
 * Tests TaskListView, the task tab's list. It covers which model changes animate, TaskDrag's gap
 * and move arithmetic, the header and empty state, rows keeping their identity, dragging, deleting
 * by keyboard and handing the focus on, Tab order, row placement, building rows only near the
 * screen for long lists, and the motion of adds, re-sorts and deletes. The fixture shows a 348×236
 * view over a fresh model with a fake motion preference. TaskListViewLong loads 400 tasks, and
 * TaskListViewMotion lets springs run so rows can be watched moving.
 */
#include "ui/tasks/TaskListView.h"

#include "TaskViewsFixture.h"
#include "support/FakeMotionPreference.h"
#include "ui/look/FocusRing.h"
#include "ui/tasks/AddTaskField.h"
#include "ui/tasks/CheckCircle.h"
#include "ui/tasks/TaskDrag.h"
#include "ui/tasks/TaskRow.h"
#include "ui/tasks/TaskRowStack.h"
#include "ui/tasks/TaskTitle.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace pendril {
namespace {

using Kind = TaskListChange::Kind;
using test::titles;

// Lists the titles in the order the stack holds its row widgets, for comparison with the model's
// order.
QStringList rowTitles(const TaskListView& view)
{
    QStringList result;
    for (const TaskRow* row : view.rows().rows()) {
        result << row->task().title;
    }
    return result;
}

// Adding, deleting and clearing animate whether motion is reduced or not. The re-sort after a
// toggle animates only with full motion, and every other kind never animates.
TEST(TaskListView, WhichChangesAnimate)
{
    struct Case {
        Kind kind;
        bool motion;
        bool reduced;
    };
    const Case cases[] = {
        {Kind::added, true, true},      {Kind::deleted, true, true},
        {Kind::cleared, true, true},    {Kind::reorderedAfterToggle, true, false},
        {Kind::moved, false, false},    {Kind::toggled, false, false},
        {Kind::renamed, false, false},  {Kind::estimated, false, false},
        {Kind::credited, false, false}, {Kind::replaced, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TaskListView::animates(c.kind, false), c.motion) << int(c.kind);
        EXPECT_EQ(TaskListView::animates(c.kind, true), c.reduced) << int(c.kind);
    }
}

// gapAt counts the row middles lying strictly above y. So 16 is past the first middle at 15 and
// gives gap 1, while 80, exactly on the third middle, still gives 2. With fewer than two edges
// there are no rows, and the gap is 0.
TEST(TaskDrag, GapsAndMoves)
{
    // Rows 30, 30 and 40 high: their middles at 15, 45 and 80.
    const std::vector<int> edges{0, 30, 60, 100};
    for (const auto& [y, gap] : std::vector<std::pair<qreal, qsizetype>>{
             {-10, 0}, {14, 0}, {15, 0}, {16, 1}, {60, 2}, {80, 2}, {81, 3}, {1000, 3}}) {
        EXPECT_EQ(TaskDrag::gapAt(edges, y), gap) << y;
    }
    EXPECT_EQ(TaskDrag::gapAt({}, 10), 0);
    EXPECT_EQ(TaskDrag::gapAt({0}, 10), 0);

    // Gaps run from 0 above the first row to count below the last. A drop into either gap next to
    // the dragged row, or with a row or gap out of range, yields no move.
    struct Case {
        qsizetype dragged;
        qsizetype gap;
        qsizetype count;
        std::optional<TaskDrag::Move> move;
    };
    const Case cases[] = {
        {0, 5, 5, TaskDrag::Move{{0}, 5}},                          // to the end
        {3, 0, 5, TaskDrag::Move{{3}, 0}},                          // to the top
        {1, 3, 5, TaskDrag::Move{{1}, 3}}, {2, 2, 5, std::nullopt}, // just above itself
        {2, 3, 5, std::nullopt},                                    // just below itself
        {5, 0, 5, std::nullopt},                                    // no such row
        {0, 6, 5, std::nullopt},                                    // no such gap
        {-1, 0, 5, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TaskDrag::drop(c.dragged, c.gap, c.count), c.move)
            << c.dragged << " to " << c.gap;
    }
}

class TaskListViewTest : public testing::Test {
protected:
    // The view keeps the fake motion preference by address, so tests can flip motion.reduce while
    // it runs. motion is declared before view, so it outlives it.
    void SetUp() override
    {
        model = &harness.start();
        view = std::make_unique<TaskListView>(*model, &motion);
        view->resize(348, 236);
        ASSERT_TRUE(test::showActive(*view));
    }

    void addTasks(const QStringList& names)
    {
        for (const QString& name : names) {
            model->addTask(name);
        }
    }
    // Returns a null id when no task has the title, for example after the task is deleted.
    QUuid id(const QString& title) const
    {
        for (const TaskItem& item : model->tasks().items()) {
            if (item.title == title) {
                return item.id;
            }
        }
        return {};
    }
    // Ticks the tasks and lets the delayed re-sort happen.
    void tick(const QStringList& names)
    {
        test::TaskChanges changes(*model);
        for (const QString& name : names) {
            harness.now = harness.now.addSecs(60);
            model->toggleTask(id(name));
        }
        // Waits first for the re-sort change and then for the rows to match the model's order,
        // which covers both the model's delay and the view catching up.
        ASSERT_TRUE(test::waitUntil([&changes] {
            return !changes.list.isEmpty() &&
                   changes.list.last().kind == Kind::reorderedAfterToggle;
        }));
        ASSERT_TRUE(test::waitUntil([this] { return rowTitles(*view) == titles(*model); }));
    }
    // Drags row `from` with the mouse and drops it at `y` in the rows' own coordinates.
    void drag(TaskRow& from, int y)
    {
        TaskRowStack& stack = view->rows();
        // The press lands 4 pixels into the title. The move keeps that x, takes y in stack
        // coordinates and maps it back to the title's own and global coordinates, and it reports
        // the left button as held, so the stack sees a drag.
        const QPoint start = from.title().mapTo(&stack, QPoint(4, 4));
        QTest::mousePress(&from.title(), Qt::LeftButton, {}, QPoint(4, 4));
        QMouseEvent move(
            QEvent::MouseMove, from.title().mapFrom(&stack, QPoint(start.x(), y)),
            from.title().mapToGlobal(from.title().mapFrom(&stack, QPoint(start.x(), y))),
            Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&from.title(), &move);
        QTest::mouseRelease(&from.title(), Qt::LeftButton, {},
                            from.title().mapFrom(&stack, QPoint(start.x(), y)));
    }

    test::ModelHarness harness;
    test::FakeMotionPreference motion;
    AppModel* model = nullptr;
    std::unique_ptr<TaskListView> view;
};

// An empty list shows the empty state and hides the count and the clear button. The count reads
// done / total. The clear button appears only while something is done and sits left of the count,
// and clearing keeps only the open tasks. Once everything is cleared the empty state returns, and
// the row widgets go only when their leaving animations end.
TEST_F(TaskListViewTest, HeaderAndEmptyStateFollowTheTasks)
{
    EXPECT_TRUE(view->showsEmptyState());
    EXPECT_TRUE(view->clearDoneButton().isHidden());
    EXPECT_TRUE(view->countLabel().isHidden());
    EXPECT_TRUE(view->rows().rows().isEmpty());

    addTasks({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    EXPECT_FALSE(view->showsEmptyState());
    EXPECT_TRUE(view->clearDoneButton().isHidden());
    EXPECT_EQ(view->countLabel().text(), QStringLiteral("0 / 3"));

    addTasks({QStringLiteral("D"), QStringLiteral("E")});
    tick({QStringLiteral("B"), QStringLiteral("D")});
    EXPECT_EQ(view->countLabel().text(), QStringLiteral("2 / 5"));
    EXPECT_FALSE(view->clearDoneButton().isHidden());
    EXPECT_LT(view->clearDoneButton().x(), view->countLabel().x());
    EXPECT_EQ(rowTitles(*view), titles(*model));

    view->clearDoneButton().click();
    EXPECT_EQ(titles(*model),
              (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("E")}));
    EXPECT_TRUE(view->clearDoneButton().isHidden());
    EXPECT_EQ(view->countLabel().text(), QStringLiteral("0 / 3"));

    tick({QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("E")});
    view->clearDoneButton().click();
    EXPECT_TRUE(view->showsEmptyState());
    EXPECT_TRUE(view->countLabel().isHidden());
    EXPECT_TRUE(test::waitUntil([this] { return view->rows().leavingRows() == 0; }));
    EXPECT_TRUE(view->rows().rows().isEmpty());
}

// Adding C and deleting A keep B's row widget, along with its unsaved rename draft.
TEST_F(TaskListViewTest, RowsKeepTheirIdentityAndARenameInProgress)
{
    addTasks({QStringLiteral("A"), QStringLiteral("B")});
    TaskRow* b = view->rows().row(id(QStringLiteral("B")));
    ASSERT_NE(b, nullptr);
    b->startRenaming();
    b->renameField().setText(QStringLiteral("B, renamed"));
    addTasks({QStringLiteral("C")});
    model->deleteTask(id(QStringLiteral("A")));
    EXPECT_EQ(view->rows().row(id(QStringLiteral("B"))), b);
    EXPECT_TRUE(b->isEditing());
    EXPECT_EQ(b->draft(), QStringLiteral("B, renamed"));

    // The popover closing or switching tabs saves it.
    view->finishEditing();
    EXPECT_EQ(titles(*model), (QStringList{QStringLiteral("B, renamed"), QStringLiteral("C")}));

    // A rename whose task goes meanwhile is dropped with it.
    TaskRow* c = view->rows().row(id(QStringLiteral("C")));
    c->startRenaming();
    c->renameField().setText(QStringLiteral("never saved"));
    model->deleteTask(id(QStringLiteral("C")));
    view->finishEditing();
    EXPECT_EQ(titles(*model), QStringList{QStringLiteral("B, renamed")});
}

// After C and D are ticked, the done tasks sit last, D before C. contentHeight() − 1 is the last
// pixel, below every row middle, so A is dropped at the very end. The model still places it after
// B and above the done tasks, as a single moved change.
TEST_F(TaskListViewTest, DraggingTheFirstOpenTaskBelowTheDoneOnesMakesItTheLastOpenOne)
{
    addTasks({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    tick({QStringLiteral("C"), QStringLiteral("D")});
    ASSERT_EQ(titles(*model), (QStringList{QStringLiteral("A"), QStringLiteral("B"),
                                           QStringLiteral("D"), QStringLiteral("C")}));
    test::TaskChanges changes(*model);
    TaskRow* a = view->rows().rows().first();
    drag(*a, view->rows().contentHeight() - 1);
    EXPECT_EQ(titles(*model), (QStringList{QStringLiteral("B"), QStringLiteral("A"),
                                           QStringLiteral("D"), QStringLiteral("C")}));
    ASSERT_EQ(changes.list.size(), 1);
    EXPECT_EQ(changes.list[0].kind, Kind::moved);
    EXPECT_EQ(rowTitles(*view), titles(*model));
    EXPECT_FALSE(view->rows().isDragging());

    // A done row cannot be picked up.
    TaskRow* done = view->rows().rows().last();
    drag(*done, 0);
    EXPECT_EQ(titles(*model), (QStringList{QStringLiteral("B"), QStringLiteral("A"),
                                           QStringLiteral("D"), QStringLiteral("C")}));

    // A drop back where the row was moves nothing.
    drag(*view->rows().rows().first(), 1);
    EXPECT_EQ(changes.list.size(), 1);
}

// What a keyboard user does to delete a task: the menu key (or Shift+F10) on the focused row,
// then "Delete" in the menu and Return.
void deleteByKeyboard(bool shiftF10 = false)
{
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    if (shiftF10) {
        QTest::keyClick(focused, Qt::Key_F10, Qt::ShiftModifier);
    } else {
        // What the desktop's menu key turns into.
        QContextMenuEvent key(QContextMenuEvent::Keyboard, focused->rect().center(),
                              focused->mapToGlobal(focused->rect().center()));
        QApplication::sendEvent(focused, &key);
    }
    // The menu opens as the active popup. The Delete action is found by its text and triggered
    // with Return. Deferred deletes are then flushed, so objects scheduled with deleteLater are
    // gone before the caller checks the focus.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* remove = nullptr;
    for (QAction* action : menu->actions()) {
        remove = action->text() == QStringLiteral("Delete") ? action : remove;
    }
    ASSERT_NE(remove, nullptr);
    menu->setActiveAction(remove);
    QTest::keyClick(menu, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The cases run one after another on the same list of A, B and C, alternating between the menu key
// and Shift+F10. Focus leaving a deleted row goes to the next row, otherwise to the previous one,
// otherwise to the add field, and a ring shown for keyboard focus goes with it.
TEST_F(TaskListViewTest, ADeletedRowHandsTheFocusOnWithinTheList)
{
    addTasks({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    const auto circle = [this](const QString& title) -> QWidget* {
        TaskRow* row = view->rows().row(id(title));
        return row != nullptr ? &row->checkCircle() : nullptr;
    };
    struct Case {
        QString deleted;
        // The row whose tick circle takes the focus; none for the add field.
        QString next;
    };
    const Case cases[] = {
        {QStringLiteral("B"), QStringLiteral("C")}, // a middle row: the next one
        {QStringLiteral("C"), QStringLiteral("A")}, // the last row: the previous one
        {QStringLiteral("A"), QString()},           // the only row: the add field
    };
    bool shiftF10 = false;
    for (const Case& c : cases) {
        // Tab as the focus reason is what makes the ring show, as the assertion that follows
        // requires.
        circle(c.deleted)->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(FocusRing::isShown(circle(c.deleted)));
        deleteByKeyboard(shiftF10 = !shiftF10);
        ASSERT_FALSE(id(c.deleted).isNull() && model->tasks()[id(c.deleted)].has_value())
            << c.deleted.toStdString();
        QWidget* expected = c.next.isEmpty() ? &view->addField().lineEdit() : circle(c.next);
        EXPECT_EQ(QApplication::focusWidget(), expected) << c.deleted.toStdString();
        if (!c.next.isEmpty()) {
            EXPECT_TRUE(FocusRing::isShown(expected)) << "the keyboard's ring goes along";
        }
    }
    EXPECT_TRUE(view->rows().rows().isEmpty());

    // After a click, the focus moves along without a ring.
    addTasks({QStringLiteral("D"), QStringLiteral("E")});
    QTest::mouseClick(circle(QStringLiteral("D")), Qt::LeftButton, {}, QPoint(9, 9));
    model->toggleTask(id(QStringLiteral("D")));
    ASSERT_TRUE(circle(QStringLiteral("D"))->hasFocus());
    deleteByKeyboard();
    EXPECT_EQ(QApplication::focusWidget(), circle(QStringLiteral("E")));
    EXPECT_FALSE(FocusRing::isShown(circle(QStringLiteral("E"))));
}

// After A is ticked the rows read B, C, A. Tab from the clear-done button visits the tick circles
// in that displayed order, not the order in which the rows were made, and then leaves the list for
// the add field.
TEST_F(TaskListViewTest, TabFollowsTheRowsAsTheyStand)
{
    // Rows made while the list shows, and a tick that re-sorts them.
    addTasks({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    tick({QStringLiteral("A")});
    ASSERT_EQ(rowTitles(*view),
              (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}));
    view->clearDoneButton().setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (int presses = 0; presses < 3; ++presses) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Each tick circle's parent widget is its row, so the cast names the row holding the
        // focus, or an empty string for anything else.
        auto* row = qobject_cast<TaskRow*>(QApplication::focusWidget()->parentWidget());
        visited << (row != nullptr ? row->task().title : QString());
    }
    EXPECT_EQ(visited,
              (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &view->addField().lineEdit());
}

// After each kind of change, every row's geometry must equal placeOf at its current model index,
// found by walking the model's items up to the row's id. A second view is built inside a host
// before it is shown and then resized by its layout, and it must place its rows the same way.
TEST_F(TaskListViewTest, RowsStandAtTheirPlacesThroughEveryKindOfChange)
{
    const auto check = [this](const TaskListView& list, const char* after) {
        const TaskRowStack& stack = list.rows();
        for (const TaskRow* row : stack.rows()) {
            qsizetype index = 0;
            while (model->tasks().items()[index].id != row->task().id) {
                ++index;
            }
            EXPECT_EQ(row->geometry(), stack.placeOf(index))
                << after << ": " << row->task().title.toStdString();
        }
    };
    addTasks({QStringLiteral("Draft the chapter outline"),
              QStringLiteral("Review pull request #42 & reply to the comments about naming"),
              QStringLiteral("Plan tomorrow"), QStringLiteral("Call the dentist")});
    check(*view, "adding");
    model->setEstimate(id(QStringLiteral("Draft the chapter outline")), 4);
    check(*view, "an estimate");
    model->setCurrentTaskID(id(QStringLiteral("Draft the chapter outline")));
    check(*view, "a current task");
    model->setCurrentTaskID(id(QStringLiteral("Review pull request #42 & reply to the comments "
                                              "about naming")));
    check(*view, "another current task");
    tick({QStringLiteral("Plan tomorrow")});
    check(*view, "a tick");
    model->renameTask(
        id(QStringLiteral("Call the dentist")),
        QStringLiteral("Call the dentist about the appointment next Tuesday morning"));
    check(*view, "a rename");

    // Made over these tasks before it is shown, at a width it then leaves, as the popover makes
    // its tab.
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* late = new TaskListView(*model, &motion, &host);
    layout->addWidget(late);
    host.resize(348, 300);
    ASSERT_TRUE(test::showActive(host));
    ASSERT_GE(late->rows().rows().size(), 4);
    check(*late, "shown");
}

// A list far longer than the screen: titles of one line and of two, some with an estimate or
// done, one of them a megabyte long.
class TaskListViewLong : public TaskListViewTest {
protected:
    static constexpr int count = 400;

    // Task 7's title is "megabyte " repeated 2^17 times. Every third task has a long title, tasks
    // with i % 10 == 9 are done, and every fourth task has an estimate of 3. setTasks then
    // replaces the whole list in one change.
    void SetUp() override
    {
        TaskListViewTest::SetUp();
        QList<TaskItem> items;
        for (int i = 0; i < count; ++i) {
            TaskItem task = test::task(
                i == 7 ? QStringLiteral("megabyte ").repeated(1 << 17)
                : i % 3 == 0
                    ? QStringLiteral("Task %1: read the chapter and write down what the figures "
                                     "say about the second quarter")
                          .arg(i)
                    : QStringLiteral("Task %1").arg(i),
                i % 10 == 9);
            task.estimatedPomodoros = i % 4 == 0 ? 3 : 0;
            items << task;
        }
        model->setTasks(TaskList(items));
        ASSERT_EQ(view->rows().taskCount(), count);
    }

    TaskRowStack& stack() const { return view->rows(); }
    QScrollBar& bar() const { return *view->scrollArea().verticalScrollBar(); }
    qsizetype indexOf(const TaskRow* row) const
    {
        const QList<TaskItem>& items = model->tasks().items();
        for (qsizetype index = 0; index < items.size(); ++index) {
            if (items[index].id == row->task().id) {
                return index;
            }
        }
        return -1;
    }
    // The rows made, by task index; checks that each stands at its task's place.
    QList<qsizetype> made() const
    {
        QList<qsizetype> result;
        for (const TaskRow* row : stack().rows()) {
            const qsizetype index = indexOf(row);
            EXPECT_EQ(row->geometry(), stack().placeOf(index)) << index;
            result << index;
        }
        return result;
    }
    // The tasks whose rows show in the scrolling area now.
    std::pair<qsizetype, qsizetype> onScreen() const
    {
        // A row counts as showing when it overlaps the viewport's span from top up to, but not
        // including, bottom. The function returns -1, -1 when no row overlaps it.
        const int top = bar().value();
        const int bottom = top + view->scrollArea().viewport()->height();
        qsizetype first = -1;
        qsizetype last = -1;
        for (qsizetype index = 0; index < stack().taskCount(); ++index) {
            const QRect place = stack().placeOf(index);
            if (place.bottom() >= top && place.top() < bottom) {
                first = first < 0 ? index : first;
                last = index;
            }
        }
        return {first, last};
    }
};

TEST_F(TaskListViewLong, RowsAreMadeForTheScreenAndAPageAroundIt)
{
    const int page = view->scrollArea().viewport()->height();
    // The screen and a page either side hold at most this many rows, with the first and last.
    const qsizetype most = 3 * page / TaskRow::heightForLines(1) + 2 + 2;
    // Places run from the top without gaps, and the rows take all the height.
    for (qsizetype index = 1; index < stack().taskCount(); ++index) {
        // Each place starts one pixel below the previous one's bottom, because QRect::bottom is
        // top + height − 1.
        EXPECT_EQ(stack().placeOf(index).top(), stack().placeOf(index - 1).bottom() + 1);
    }
    EXPECT_EQ(stack().contentHeight(), stack().placeOf(count - 1).bottom() + 1);
    // The longest title is capped at TaskTitle::maxLines lines of height.
    EXPECT_EQ(stack().placeOf(7).height(), TaskRow::heightForLines(TaskTitle::maxLines));

    // Page by page to the end and back: whatever shows has its row, the rows stand at their
    // places, and the rows made stay few; the first and last are always made.
    const auto visit = [&] {
        const QList<qsizetype> rows = made();
        EXPECT_LE(rows.size(), most) << bar().value();
        EXPECT_TRUE(rows.contains(0) && rows.contains(count - 1));
        const auto [first, last] = onScreen();
        for (qsizetype index = first; index <= last; ++index) {
            EXPECT_TRUE(rows.contains(index)) << index << " at " << bar().value();
        }
    };
    visit();
    while (bar().value() < bar().maximum()) {
        bar().setValue(bar().value() + bar().pageStep());
        visit();
    }
    EXPECT_EQ(bar().maximum() + page, stack().contentHeight()) << "the end of the list shows";
    // Flushing deferred deletes destroys rows scrolled away before the children are counted;
    // findChildren would still see widgets waiting on deleteLater.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_LE(stack().findChildren<TaskRow*>().size(), most) << "rows scrolled away are gone";
    bar().setValue(0);
    visit();
}

TEST_F(TaskListViewLong, TabWalksIntoRowsNotMadeYetAndTheFocusStaysInTheList)
{
    // The last row made below the screen: Tab goes on to the task after it.
    QList<qsizetype> rows = made();
    rows.removeAll(count - 1);
    // edge is the highest index among the rows made, leaving out the always-made last row. The
    // task after it has no row until Tab reaches it.
    const qsizetype edge = *std::max_element(rows.begin(), rows.end());
    ASSERT_FALSE(rows.contains(edge + 1));
    TaskRow* from = stack().row(model->tasks().items()[edge].id);
    from->checkCircle().setFocus(Qt::TabFocusReason);
    QTest::keyClick(&from->checkCircle(), Qt::Key_Tab);
    TaskRow* next = stack().row(model->tasks().items()[edge + 1].id);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), &next->checkCircle());
    EXPECT_TRUE(FocusRing::isShown(&next->checkCircle()));
    const auto [first, last] = onScreen();
    EXPECT_TRUE(edge + 1 >= first && edge + 1 <= last) << "scrolled into view";

    QTest::keyClick(&next->checkCircle(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(),
              &stack().row(model->tasks().items()[edge].id)->checkCircle());
    // Tabs forward again so the focus is back on edge + 1 before deleting it; its successor, edge
    // + 2, then takes the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);

    // Deleted, the row hands the focus to the task after it, whose row is made for it.
    const QUuid after = model->tasks().items()[edge + 2].id;
    deleteByKeyboard();
    ASSERT_NE(stack().row(after), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), &stack().row(after)->checkCircle());
    EXPECT_TRUE(FocusRing::isShown(QApplication::focusWidget()));

    // Scrolled far away with the wheel's bar, the row with the focus stays made.
    bar().setValue(bar().maximum());
    ASSERT_NE(stack().row(after), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), &stack().row(after)->checkCircle());
}

class TaskListViewMotion : public TaskListViewTest {
protected:
    void SetUp() override
    {
        TaskListViewTest::SetUp();
        SpringAnimation::setLandAtOnce(false);
    }
    void TearDown() override { SpringAnimation::setLandAtOnce(true); }

    // Whether any row is under way to its place or its opacity.
    bool moving() const
    {
        // A row counts as moving while it carries a graphics effect; rows still animating out
        // count as well.
        for (const TaskRow* row : view->rows().rows()) {
            if (row->graphicsEffect() != nullptr) {
                return true;
            }
        }
        return view->rows().leavingRows() > 0;
    }
    QList<int> tops() const
    {
        QList<int> result;
        for (const TaskRow* row : view->rows().rows()) {
            result << row->y();
        }
        return result;
    }
};

// A new row fades in. A tick moves nothing at first; when the delayed re-sort puts the ticked task
// last, the rows are still away from their settled tops with full motion but already there with
// reduced motion. Toggling back restores the start for the next pass.
TEST_F(TaskListViewMotion, AddingFadesInAndTheReSortFollowsReduceMotion)
{
    model->addTask(QStringLiteral("A"));
    EXPECT_TRUE(moving()) << "a new row fades in";
    ASSERT_TRUE(test::waitUntil([this] { return !moving(); }));

    model->addTask(QStringLiteral("B"));
    ASSERT_TRUE(test::waitUntil([this] { return !moving(); }));
    const QList<int> settled = tops();

    for (const bool reduce : {false, true}) {
        motion.reduce = reduce;
        const QUuid first = model->tasks().items().first().id;
        model->toggleTask(first);
        // tops() lists y in the stack's row order. Once the rows are re-ordered, it equals settled
        // only when every row stands at its new place.
        EXPECT_EQ(tops(), settled) << "the tick itself moves nothing";
        ASSERT_TRUE(
            test::waitUntil([&] { return view->rows().rows().last()->task().id == first; }));
        // At the moment of the re-sort: sliding with motion, already in place without.
        EXPECT_EQ(tops() == settled, reduce) << reduce;
        ASSERT_TRUE(test::waitUntil([this, &settled] { return tops() == settled; }));
        model->toggleTask(first);
        ASSERT_TRUE(test::waitUntil([this] { return !moving(); }));
    }

    // Deleting still animates with Reduce Motion on; a replaced list never does.
    model->deleteTask(model->tasks().items().first().id);
    EXPECT_EQ(view->rows().leavingRows(), 1);
    ASSERT_TRUE(test::waitUntil([this] { return view->rows().leavingRows() == 0; }));
    // setTasks replaces the list at once, leaving no rows animating out.
    model->setTasks(TaskList());
    EXPECT_EQ(view->rows().leavingRows(), 0);
    EXPECT_TRUE(view->rows().rows().isEmpty());
}

} // namespace
} // namespace pendril
