/*
 * Tests the popover's main column: its width and tab-area height, how a short screen takes height
 * only from the task list's area, tab switching by Ctrl+1, Ctrl+2 and the strip, and window keys
 * that need a Windows coordinator. It also checks how edits and focus are handled on closing and
 * on switching tabs, and that per-second timer ticks cause no needless repaints or recomputation.
 * The fixture starts a model harness, then builds the view with a recording Windows, a motion
 * preference and a quit counter, and shows it active so key clicks reach its shortcuts.
 */
#include "ui/popover/PopoverView.h"

#include "app/Windows.h"
#include "support/FakeMotionPreference.h"
#include "tasks/TaskViewsFixture.h"
#include "ui/popover/HeaderView.h"
#include "ui/popover/SessionStatusRow.h"
#include "ui/popover/TimerSection.h"
#include "ui/progress/ProgressTab.h"
#include "ui/tasks/AddTaskField.h"
#include "ui/tasks/TaskListView.h"
#include "ui/tasks/TaskRow.h"
#include "ui/tasks/TaskRowStack.h"
#include "ui/timer/TimerFace.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QShortcut>
#include <QTest>

namespace pendril {
namespace {

using test::titles;

class RecordingWindows : public Windows {
public:
    // Each pane request, in order, as "show <title>" or "settings".
    QStringList calls;
    void show(Pane pane) override { calls << QStringLiteral("show ") + title(pane); }
    void showSettings() override { calls << QStringLiteral("settings"); }
};

class PopoverViewTest : public testing::Test {
protected:
    void SetUp() override { model = &harness.start(); }

    PopoverView& make(Windows* windows)
    {
        // Builds a new view, replacing any earlier one; the quit callback only counts calls.
        view = std::make_unique<PopoverView>(*model, windows, &motion, [this] { ++quits; });
        EXPECT_TRUE(test::showActive(*view));
        return *view;
    }
    // Sends Ctrl+key to the view's top-level window.
    void press(int key) { QTest::keyClick(view->window(), Qt::Key(key), Qt::ControlModifier); }
    // Hiding and then showing active again acts like closing and reopening the popover.
    void reopen()
    {
        view->hide();
        ASSERT_TRUE(test::showActive(*view));
    }

    test::ModelHarness harness;
    test::FakeMotionPreference motion;
    AppModel* model = nullptr;
    RecordingWindows windows;
    int quits = 0;
    std::unique_ptr<PopoverView> view;
};

TEST_F(PopoverViewTest, OneColumn348WideWithA236TabArea)
{
    make(&windows);
    // Its own size, whatever the test screen's height.
    view->resize(view->sizeHint());
    // Flushes posted layout requests so the geometry read below is current.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(view->width(), 348);
    EXPECT_EQ(view->tabArea().height(), 236);
    EXPECT_EQ(view->tabArea().geometry().bottom(), view->height() - 1) << "nothing below it";
    EXPECT_EQ(view->tabSwitcher().toolTip(), QStringLiteral("Tasks Ctrl+1 \u00b7 Progress Ctrl+2"));
    // 16 + 316 + 16 = 348: the strip has a 16-pixel margin on each side.
    EXPECT_EQ(view->tabSwitcher().x(), 16);
    EXPECT_EQ(view->tabSwitcher().width(), 316);
}

TEST_F(PopoverViewTest, OnAShortScreenOnlyTheTaskListGivesUpHeight)
{
    make(&windows);
    const QSize natural = view->sizeHint();
    const auto switcherTop = [this] { return view->tabSwitcher().mapTo(view.get(), QPoint()).y(); };
    view->resize(natural);
    QCoreApplication::sendPostedEvents();
    const int top = switcherTop();

    // 60 shorter: the task list's area takes it all, down to its least height.
    view->resize(natural - QSize(0, 60));
    QCoreApplication::sendPostedEvents();
    // The tab area shrinks by the whole 60, from 236 to 176.
    EXPECT_EQ(view->tabArea().height(), PopoverView::tabAreaHeight - 60);
    EXPECT_EQ(switcherTop(), top) << "the rows above keep their height";
    // The least height is the natural height with the tab area cut down to its own minimum.
    EXPECT_EQ(view->minimumSizeHint().height(),
              natural.height() - PopoverView::tabAreaHeight + PopoverView::minimumTabAreaHeight);

    // The progress tab does not scroll: with it the column keeps its full height.
    view->setTab(PopoverTab::progress, false);
    // On the progress tab nothing can give up height, so the minimum equals the natural height.
    EXPECT_EQ(view->minimumSizeHint().height(), natural.height());
}

TEST_F(PopoverViewTest, TheChosenTabSurvivesClosingAndOpening)
{
    make(&windows);
    ASSERT_NE(view->taskList(), nullptr);
    press(Qt::Key_2);
    EXPECT_EQ(view->tab(), PopoverTab::progress);
    // The task list exists only while the Tasks tab is shown.
    EXPECT_EQ(view->taskList(), nullptr);
    EXPECT_EQ(view->tabSwitcher().tab(), PopoverTab::progress);
    reopen();
    EXPECT_EQ(view->tab(), PopoverTab::progress);

    press(Qt::Key_1);
    TaskListView* list = view->taskList();
    ASSERT_NE(list, nullptr);
    press(Qt::Key_1);
    // The same pointer shows the list was not rebuilt.
    EXPECT_EQ(view->taskList(), list) << "Ctrl+1 on the Tasks tab changes nothing";

    // A click on the strip switches too.
    view->tabSwitcher().segments()[1]->click();
    EXPECT_EQ(view->tab(), PopoverTab::progress);
}

TEST_F(PopoverViewTest, WindowKeysNeedACoordinatorAndQuitRunsOnce)
{
    make(&windows);
    press(Qt::Key_S);
    press(Qt::Key_Comma);
    press(Qt::Key_Q);
    // S asks for Statistics and comma asks for settings, in that order; Q calls the quit callback
    // once.
    EXPECT_EQ(windows.calls,
              (QStringList{QStringLiteral("show Statistics"), QStringLiteral("settings")}));
    EXPECT_EQ(quits, 1);
    // Each key is defined once.
    QList<QKeySequence> keys;
    for (const QShortcut* shortcut : view->shortcuts()) {
        EXPECT_FALSE(keys.contains(shortcut->key())) << shortcut->key().toString().toStdString();
        keys << shortcut->key();
    }

    // The new view has no coordinator, so S and comma do nothing and the count stays at the 2 from
    // the first view.
    make(nullptr);
    press(Qt::Key_S);
    press(Qt::Key_Comma);
    EXPECT_EQ(windows.calls.size(), 2);
}

TEST_F(PopoverViewTest, NoFieldTakesTheFocusOnOpening)
{
    make(&windows);
    // The pointer is kept across reopen, which shows that the same field stays in place.
    const QLineEdit* field = &view->taskList()->addField().lineEdit();
    EXPECT_FALSE(field->hasFocus());
    view->taskList()->addField().lineEdit().setFocus();
    reopen();
    EXPECT_FALSE(field->hasFocus());
}

TEST_F(PopoverViewTest, ClosingSavesARenameAndSwitchingTabsEmptiesTheAddField)
{
    model->addTask(QStringLiteral("Write intro"));
    make(&windows);
    TaskRow* row = view->taskList()->rows().rows().first();
    row->startRenaming();
    row->renameField().setText(QStringLiteral("Write the intro"));
    // Hiding the popover commits the text being renamed.
    view->hide();
    EXPECT_EQ(titles(*model), QStringList{QStringLiteral("Write the intro")});

    ASSERT_TRUE(test::showActive(*view));
    row = view->taskList()->rows().rows().first();
    row->startRenaming();
    row->renameField().setText(QStringLiteral("Intro"));
    view->taskList()->addField().lineEdit().setText(QStringLiteral("half typed"));
    press(Qt::Key_2);
    // The round trip through Progress rebuilds the list, so taskList() is read again. The rename
    // is saved, and the half-typed add text is dropped.
    press(Qt::Key_1);
    EXPECT_EQ(titles(*model), QStringList{QStringLiteral("Intro")});
    EXPECT_TRUE(view->taskList()->addField().text().isEmpty());
}

// Counts the paint events of a widget and everything inside it.
class Paints : public QObject {
public:
    // Watches the widgets that exist now; children added later are not counted.
    explicit Paints(QWidget& root) { watch(root); }
    void watch(QWidget& root)
    {
        root.installEventFilter(this);
        for (QWidget* child : root.findChildren<QWidget*>()) {
            child->installEventFilter(this);
        }
    }
    int count = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
        }
        // Returning false lets every paint go through; the filter only counts.
        return false;
    }
};

TEST_F(PopoverViewTest, AMinuteOfTicksLeavesTheHeaderTabsAndTabContentAlone)
{
    model->addTask(QStringLiteral("Write intro"));
    make(&windows);
    view->adjustSize();
    QApplication::processEvents();
    // Sixty-one one-second steps: each moves the harness clock, ticks the engine and processes
    // events so any repaint would happen.
    const auto tickAMinute = [this] {
        for (int second = 0; second < 61; ++second) {
            harness.now = harness.now.addSecs(1);
            model->engine().tick();
            QApplication::processEvents();
        }
    };

    // The timer section is not watched; only the header, the tab strip and the task list must stay
    // still.
    Paints still(view->header());
    still.watch(view->tabSwitcher());
    still.watch(*view->taskList());
    model->engine().toggle();
    QApplication::processEvents();
    // The baseline is taken after toggle's own repaints.
    const int before = still.count;
    tickAMinute();
    EXPECT_EQ(still.count, before);
    EXPECT_TRUE(model->engine().isRunning());

    // The progress tab computes when it opens, then not again while the timer runs.
    view->setTab(PopoverTab::progress, false);
    QApplication::processEvents();
    ASSERT_NE(view->progressTab(), nullptr);
    // Opening the tab computes at least once.
    const int computed = view->progressTab()->computations();
    EXPECT_GE(computed, 1);
    tickAMinute();
    EXPECT_EQ(view->progressTab()->computations(), computed);

    // Opening the popover again computes afresh: the day may have turned meanwhile.
    reopen();
    QApplication::processEvents();
    EXPECT_GT(view->progressTab()->computations(), computed);
}

TEST_F(PopoverViewTest, HiddenItDoesNoWorkPerSecondAndOpensShowingTheClockAsItIs)
{
    make(&windows);
    model->engine().toggle();
    QApplication::processEvents();
    const TimerFace& face = *view->timerSection().face();
    // The remaining time the face showed when the popover closed.
    const double shownBeforeClosing = face.values().remaining;
    view->hide();

    for (int second = 0; second < 10; ++second) {
        harness.now = harness.now.addSecs(1);
        model->engine().tick();
        QApplication::processEvents();
    }
    // The ticks reached the model but not the hidden face.
    EXPECT_EQ(model->engine().remaining(), shownBeforeClosing - 10);
    EXPECT_EQ(face.values().remaining, shownBeforeClosing);

    reopen();
    // Reopening brings the face up to the model's current remaining time at once.
    EXPECT_EQ(face.values().remaining, model->engine().remaining());
    EXPECT_TRUE(view->statusRow().text().contains(QStringLiteral(" · ends ")));
    // Open, it follows each second again.
    harness.now = harness.now.addSecs(1);
    model->engine().tick();
    // Once the popover is open, a tick reaches the face directly, giving 11 seconds off the shown
    // value.
    EXPECT_EQ(face.values().remaining, shownBeforeClosing - 11);
}

} // namespace
} // namespace pendril
