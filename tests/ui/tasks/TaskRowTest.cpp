/*
 * Tests TaskRow, the widget for one task with its check circle, title, rename field, estimate dots
 * and context menu, against a live AppModel. The tests also cover TaskTitle's line breaking and
 * drawing. The fixture shows a window holding a row for the first task and a plain line edit that
 * takes focus away. It forwards tasksChanged to setTask, so the row follows model changes as the
 * list would. Tests act through QTest key and mouse events or menu actions, then read state back
 * from both the model and the row's parts.
 */
#include "ui/tasks/TaskRow.h"

#include "ApplicationScheme.h"
#include "TaskViewsFixture.h"
#include "WidgetImages.h"
#include "ui/tasks/CheckCircle.h"
#include "ui/tasks/SessionDots.h"
#include "ui/tasks/TaskTitle.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace pendril {
namespace {

using test::titles;

// Flattens only the top-level actions, writing separators as "---", so a whole menu is compared in
// one expectation. Submenus show only as their parent's text.
QStringList menuTexts(QMenu& menu)
{
    QStringList result;
    for (QAction* action : menu.actions()) {
        result << (action->isSeparator() ? QStringLiteral("---") : action->text());
    }
    return result;
}

// Searches depth first into submenus and returns the first action whose text matches exactly, or
// nullptr. Callers dereference the result directly, so a missing entry crashes the test instead of
// failing it.
QAction* find(QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text) {
            return action;
        }
        if (QMenu* sub = action->menu()) {
            if (QAction* inner = find(*sub, text)) {
                return inner;
            }
        }
    }
    return nullptr;
}

// A window with one row for the model's first task, an add-style field to click into, and a
// close shortcut on Escape, as the popover has.
class TaskRowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Two tasks, so deleting the first one still leaves a list to check.
        model = &harness.start();
        model->addTask(QStringLiteral("Write intro"));
        model->addTask(QStringLiteral("Review"));
        window.resize(348, 120);
        auto* layout = new QVBoxLayout(&window);
        // The row starts from a copy of the first task; it learns of later changes only through
        // the connection below.
        row = new TaskRow(*model, first(), &window);
        other = new QLineEdit(&window);
        layout->addWidget(row);
        layout->addWidget(other);
        // A fatal failure here skips the test body, since no test can work on a window that is not
        // shown and active.
        ASSERT_TRUE(test::showActive(window));
        // Follows the model as the list does.
        QObject::connect(model, &AppModel::tasksChanged, row, [this] {
            // The lookup by id yields an optional, so after the row's task is deleted nothing is
            // passed to setTask.
            if (const auto task = model->tasks()[row->task().id]) {
                row->setTask(*task);
            }
        });
    }

    TaskItem first() const { return model->tasks().items()[0]; }
    // (5, 5) lies inside the title's top-left corner, where its text starts.
    void doubleClickTitle() { QTest::mouseDClick(&row->title(), Qt::LeftButton, {}, QPoint(5, 5)); }
    QAction* menuAction(const QString& text)
    {
        // Replacing the held menu deletes the previous one, so a returned action is valid only
        // until the next call.
        menu.reset(row->makeMenu());
        return find(*menu, text);
    }

    test::ModelHarness harness;
    AppModel* model = nullptr;
    QWidget window;
    TaskRow* row = nullptr;
    QLineEdit* other = nullptr;
    std::unique_ptr<QMenu> menu;
};

TEST_F(TaskRowTest, RenameByDoubleClickSavesOnReturnOnce)
{
    doubleClickTitle();
    ASSERT_TRUE(row->isEditing());
    EXPECT_TRUE(row->renameField().hasFocus());
    EXPECT_EQ(row->draft(), QStringLiteral("Write intro"));
    EXPECT_TRUE(row->title().isHidden());
    // The spaces around the text check that saving trims it.
    row->renameField().setText(QStringLiteral("  Write the intro  "));
    // Records model changes from here on, so a count of one shows that the later focus loss did
    // not save again.
    test::TaskChanges changes(*model);
    QTest::keyClick(&row->renameField(), Qt::Key_Return);
    EXPECT_FALSE(row->isEditing());
    EXPECT_EQ(first().title, QStringLiteral("Write the intro"));
    // The focus loss that follows renames nothing a second time.
    other->setFocus();
    EXPECT_EQ(changes.list.size(), 1);
    EXPECT_FALSE(row->title().isHidden());
    EXPECT_EQ(row->title().text(), QStringLiteral("Write the intro"));
}

TEST_F(TaskRowTest, ClickingElsewhereSavesAndEscapeThenFocusLossSavesNothing)
{
    doubleClickTitle();
    row->renameField().setText(QStringLiteral("Draft one"));
    // Taking focus away from the field saves the draft, just as Return does.
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_FALSE(row->isEditing());
    EXPECT_EQ(first().title, QStringLiteral("Draft one"));

    QShortcut close(QKeySequence(Qt::Key_Escape), &window);
    QSignalSpy closed(&close, &QShortcut::activated);
    doubleClickTitle();
    row->renameField().setText(QStringLiteral("Draft two"));
    // Escape cancels the edit and is consumed by the field, so the window shortcut does not fire.
    QTest::keyClick(&row->renameField(), Qt::Key_Escape);
    EXPECT_FALSE(row->isEditing());
    EXPECT_EQ(closed.size(), 0) << "the first Escape stays with the field";
    other->setFocus();
    EXPECT_EQ(first().title, QStringLiteral("Draft one"));
    // The second Escape goes to the row while the other field holds focus, and otherwise to the
    // window. Either target lies in the window that owns the shortcut.
    QTest::keyClick(window.focusWidget() == other ? static_cast<QWidget*>(row) : &window,
                    Qt::Key_Escape);
    EXPECT_EQ(closed.size(), 1) << "a further Escape reaches the window";
}

TEST_F(TaskRowTest, SpacesOnlyKeepTheTitleAndLongTitlesAreCut)
{
    doubleClickTitle();
    // A title of spaces only is rejected, leaving the old title in place.
    row->renameField().setText(QStringLiteral("    "));
    QTest::keyClick(&row->renameField(), Qt::Key_Return);
    EXPECT_FALSE(row->isEditing());
    EXPECT_EQ(first().title, QStringLiteral("Write intro"));

    doubleClickTitle();
    // 400 characters are saved as their first 300.
    row->renameField().setText(QString(400, u'x'));
    QTest::keyClick(&row->renameField(), Qt::Key_Return);
    EXPECT_EQ(first().title, QString(300, u'x'));
}

TEST_F(TaskRowTest, MenusForOpenCurrentAndDoneTasks)
{
    menu.reset(row->makeMenu());
    EXPECT_EQ(menuTexts(*menu), (QStringList{QStringLiteral("Focus on this"),
                                             QStringLiteral("Estimate"), QStringLiteral("Rename"),
                                             QStringLiteral("---"), QStringLiteral("Delete")}));
    // Estimate is a submenu; the ASSERT stops before its actions are read through a null pointer.
    QMenu* estimate = find(*menu, QStringLiteral("Estimate"))->menu();
    ASSERT_NE(estimate, nullptr);
    EXPECT_EQ(menuTexts(*estimate),
              (QStringList{QStringLiteral("1 session"), QStringLiteral("2 sessions"),
                           QStringLiteral("3 sessions"), QStringLiteral("4 sessions"),
                           QStringLiteral("5 sessions"), QStringLiteral("6 sessions"),
                           QStringLiteral("7 sessions"), QStringLiteral("8 sessions"),
                           QStringLiteral("---"), QStringLiteral("None")}));
    // No estimate is set yet, so no entry is ticked.
    for (QAction* action : estimate->actions()) {
        EXPECT_FALSE(action->isChecked());
    }

    find(*menu, QStringLiteral("Focus on this"))->trigger();
    EXPECT_EQ(model->currentTaskID(), first().id);
    EXPECT_TRUE(row->showsCurrentMark());
    // menuAction rebuilds the menu; finding an action under the new text shows that the entry
    // follows the current task.
    EXPECT_EQ(menuAction(QStringLiteral("Stop focusing on this"))->text(),
              QStringLiteral("Stop focusing on this"));

    // Done, the current task loses its mark and its menu; the id stays, so unticking brings
    // both back.
    row->checkCircle().click();
    EXPECT_TRUE(first().isDone);
    EXPECT_TRUE(row->checkCircle().isOn());
    EXPECT_FALSE(row->showsCurrentMark());
    menu.reset(row->makeMenu());
    EXPECT_EQ(menuTexts(*menu), (QStringList{QStringLiteral("Rename"), QStringLiteral("---"),
                                             QStringLiteral("Delete")}));
    // A second click unticks the task, and the kept current id brings the mark back.
    row->checkCircle().click();
    EXPECT_TRUE(row->showsCurrentMark());

    menuAction(QStringLiteral("Stop focusing on this"))->trigger();
    EXPECT_EQ(model->currentTaskID(), std::nullopt);
    EXPECT_FALSE(row->showsCurrentMark());
}

// How many pixels inside `rect` of the menu's picture carry the hue of `colour`.
int pixelsOfHue(const QImage& picture, const QRect& rect, const QColor& colour)
{
    // Counts pixels with HSL saturation above 60 (on Qt's 0–255 scale) whose hue is within 12
    // degrees of the colour's. The min handles the wrap around 360: hues 355 and 5 are 350 apart
    // one way but 10 the other. Greys fail the saturation test, so their hue of -1 never counts.
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor here = picture.pixelColor(x, y);
            const int apart = std::abs(here.hslHue() - colour.hslHue());
            count += here.hslSaturation() > 60 && std::min(apart, 360 - apart) <= 12 ? 1 : 0;
        }
    }
    return count;
}

TEST_F(TaskRowTest, DeleteIsTitledInTheLooksRedInBothSchemes)
{
    // Each scheme is checked for both open and done tasks, since their menus hold different
    // entries.
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        const test::ApplicationScheme applied(scheme);
        for (const bool done : {false, true}) {
            // The click toggles the task, so it is made only when the state differs from the one
            // wanted.
            if (first().isDone != done) {
                row->checkCircle().click();
            }
            menu.reset(row->makeMenu());
            // Polishing before the grab makes the picture use the style of the scheme just
            // applied.
            menu->ensurePolished();
            const QImage picture = menu->grab().toImage();
            const QColor red = Theme::color(Theme::Role::destructive, scheme);
            const QRect deleteRow = menu->actionGeometry(find(*menu, QStringLiteral("Delete")));
            const QRect renameRow = menu->actionGeometry(find(*menu, QStringLiteral("Rename")));
            // Delete must show more than ten red pixels, while Rename must show none.
            EXPECT_GT(pixelsOfHue(picture, deleteRow, red), 10);
            EXPECT_EQ(pixelsOfHue(picture, renameRow, red), 0);
        }
    }
}

TEST_F(TaskRowTest, TheKeyboardOpensTheMenuBelowTheRowThePointerWhereItIs)
{
    // Finds whichever menu child of the row is visible, or nullptr when none is open.
    const auto openMenu = [this] {
        for (QMenu* open : row->findChildren<QMenu*>()) {
            if (open->isVisible()) {
                return open;
            }
        }
        return static_cast<QMenu*>(nullptr);
    };
    // Shift+F10 (the menu key's event too) on the row's focused circle: below the row, lined up
    // with its title, so nothing of the row is hidden.
    row->checkCircle().setFocus(Qt::TabFocusReason);
    // Shift+F10 asks for the context menu from the keyboard, with no pointer position to use.
    QTest::keyClick(&row->checkCircle(), Qt::Key_F10, Qt::ShiftModifier);
    QMenu* byKey = openMenu();
    ASSERT_NE(byKey, nullptr);
    const QPoint rowBottomLeft = row->mapToGlobal(QPoint(0, row->height()));
    EXPECT_GE(byKey->geometry().top(), rowBottomLeft.y());
    EXPECT_EQ(byKey->geometry().left(), row->title().mapToGlobal(QPoint()).x());
    byKey->close();
    // Delivers pending deferred deletions before the pointer case starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QPoint at(row->width() - 30, row->height() / 2);
    // A mouse-reason event 30 px in from the right edge; the menu's top-left must land exactly on
    // that global point.
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, row->mapToGlobal(at));
    QCoreApplication::sendEvent(row, &click);
    QMenu* byPointer = openMenu();
    ASSERT_NE(byPointer, nullptr);
    EXPECT_EQ(byPointer->geometry().topLeft(), row->mapToGlobal(at));
    byPointer->close();
}

TEST_F(TaskRowTest, EstimatesShowAsDotsAndNoneRemovesThem)
{
    EXPECT_TRUE(row->dots().isHidden());
    // One session shows a single dot, and the tooltip counts none of it done yet.
    menuAction(QStringLiteral("1 session"))->trigger();
    EXPECT_FALSE(row->dots().isHidden());
    EXPECT_EQ(row->dots().total(), 1);
    EXPECT_EQ(row->dots().toolTip(), QStringLiteral("0 of 1 session"));
    menuAction(QStringLiteral("None"))->trigger();
    EXPECT_EQ(first().estimatedPomodoros, 0);
    EXPECT_TRUE(row->dots().isHidden());
}

TEST_F(TaskRowTest, RenameFromTheMenuAndDeleteTheCurrentTask)
{
    menuAction(QStringLiteral("Rename"))->trigger();
    // Polled rather than checked once, since editing may begin only after the action returns.
    EXPECT_TRUE(test::waitUntil([this] { return row->isEditing(); }));
    EXPECT_TRUE(row->renameField().hasFocus());
    row->cancelRenaming();

    // Made current first, so that deleting the task must also clear the current id.
    model->setCurrentTaskID(first().id);
    const QUuid id = first().id;
    menuAction(QStringLiteral("Delete"))->trigger();
    EXPECT_FALSE(model->tasks()[id].has_value());
    EXPECT_EQ(model->currentTaskID(), std::nullopt);
    EXPECT_EQ(titles(*model), QStringList{QStringLiteral("Review")});
}

TEST_F(TaskRowTest, DoneTasksRenameTheSameWay)
{
    row->checkCircle().click();
    doubleClickTitle();
    ASSERT_TRUE(row->isEditing());
    row->renameField().setText(QStringLiteral("Intro written"));
    QTest::keyClick(&row->renameField(), Qt::Key_Return);
    EXPECT_EQ(model->tasks()[row->task().id]->title, QStringLiteral("Intro written"));
}

TEST_F(TaskRowTest, AMegabyteTitleLaysOutOnlyWhatTheRowShows)
{
    // 2^18 copies of "word " minus the trailing space give 1,310,719 characters, which is over
    // 2^20.
    const QString huge = QStringLiteral("word ").repeated(1 << 18).trimmed();
    ASSERT_GE(huge.size(), 1 << 20);
    TaskList tasks = model->tasks();
    QList<TaskItem> items = tasks.items();
    items[0].title = huge;
    model->setTasks(TaskList(items));
    ASSERT_EQ(row->task().title, huge);

    const TaskTitle& title = row->title();
    // Only a bounded prefix is kept for display, at most one character over shownLength.
    EXPECT_LE(title.shownText().size(), TaskTitle::shownLength + 1);
    // At 300 px the title fills maxLines lines, and the last one ends with an ellipsis (U+2026).
    const QStringList lines = title.visibleLines(300);
    ASSERT_EQ(lines.size(), TaskTitle::maxLines);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("word word")));
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
    EXPECT_EQ(row->heightForWidth(328), TaskRow::heightForLines(TaskTitle::maxLines));

    // The field starts with far more than a rename keeps, not with the megabyte; the rename gives
    // what renaming the whole title would.
    row->startRenaming();
    // The draft is a prefix of the title at most sixteen times draftLength long, not the whole
    // megabyte.
    EXPECT_LE(row->draft().size(), 16 * TaskRow::draftLength);
    EXPECT_TRUE(huge.startsWith(row->draft()));
    QTest::keyClick(&row->renameField(), Qt::Key_Return);
    // Saving gives the same result as cleaning the full title, which is cut to maxTitleLength.
    EXPECT_EQ(first().title, *TaskList::clean(huge));
    EXPECT_EQ(first().title.size(), TaskList::maxTitleLength);
}

// Checks that titleWidthFor and heightForLines, which let a height be worked out without making a
// row, agree with a row that is actually made and laid out. This is checked for each mark and
// estimate case, with both a short title and one long enough to wrap.
TEST(TaskRow, PlacesOfRowsNotMadeFollowTheRowsLayout)
{
    test::ModelHarness harness;
    AppModel& model = harness.start();
    model.addTask(QStringLiteral("Short"));
    const QUuid id = model.tasks().items()[0].id;
    const QString twoLines = QStringLiteral("Read the chapter and write down what the figures say "
                                            "about the second quarter of the year");
    struct Case {
        bool current;
        qint64 sessions;
    };
    // Up to the dots of the largest estimates, which stop at SessionDots::maxDots.
    const Case cases[] = {{false, 0}, {true, 0}, {false, 3}, {true, 8}, {true, 40}};
    constexpr int width = 328;
    for (const Case& c : cases) {
        // The current id is set before the task is replaced, so each case's row is built already
        // marked or unmarked.
        model.setCurrentTaskID(c.current ? std::optional(id) : std::nullopt);
        for (const QString& text : {QStringLiteral("Short"), twoLines}) {
            TaskItem task = model.tasks().items()[0];
            task.title = text;
            task.estimatedPomodoros = c.sessions;
            model.setTasks(TaskList({task}));
            TaskRow row(model, task);
            // The row is resized to its own heightForWidth and its layout activated, so the
            // title's width is final before it is measured.
            row.resize(width, row.heightForWidth(width));
            row.layout()->activate();
            // Lines are counted at the width the layout really gave the title.
            const int lines = int(row.title().visibleLines(row.title().width()).size());
            EXPECT_EQ(row.title().width(), TaskRow::titleWidthFor(width, c.current, c.sessions))
                << c.current << " " << c.sessions;
            EXPECT_EQ(row.heightForWidth(width), TaskRow::heightForLines(lines))
                << c.current << " " << c.sessions << " " << lines;
        }
    }
}

TEST(TaskTitle, ShowsTitlesLiterallyOnAtMostTwoLines)
{
    TaskTitle title;
    struct Case {
        QString text;
        int width;
        QStringList lines;
    };
    // The text is shown literally: the tags, the ampersand and the %1 are not interpreted.
    const QString markup = QStringLiteral("50% <b>R&D</b> %1");
    const Case cases[] = {
        {markup, 300, {markup}},
        {QStringLiteral("Line\nbreak"), 300, {QStringLiteral("Line break")}},
        {QString(), 300, {}},
    };
    for (const Case& c : cases) {
        title.setText(c.text);
        EXPECT_EQ(title.visibleLines(c.width), c.lines) << c.text.toStdString();
    }

    // Sixty words at 200 px overflow two lines, so the second line is cut with an ellipsis.
    title.setText(QStringLiteral("word ").repeated(60).trimmed());
    const QStringList lines = title.visibleLines(200);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
    // At 10000 px wide the title takes one line; heights at 200 and 50 px match, which shows the
    // two-line cap.
    const int oneLine = title.heightForWidth(10000);
    EXPECT_EQ(title.heightForWidth(200), title.heightForWidth(50)) << "never a third line";
    EXPECT_GT(title.heightForWidth(200), oneLine);
}

TEST(TaskTitle, DoneStrikesThroughInTheSecondaryColour)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const test::ApplicationScheme applied(scheme);
        TaskTitle title;
        title.setText(QStringLiteral("Write intro"));
        title.resize(200, title.heightForWidth(200));
        // Measures the strongest ink as the highest alpha over every pixel after conversion to
        // ARGB32.
        const auto darkest = [](const QImage& drawn) {
            const QImage image = drawn.convertToFormat(QImage::Format_ARGB32);
            int alpha = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    alpha = std::max(alpha, qAlpha(image.pixel(x, y)));
                }
            }
            return alpha;
        };
        // Open: solid primary text; done: at most the secondary level's opacity.
        EXPECT_GT(darkest(test::render(title)), 200);
        title.setDone(true);
        const QImage done = test::render(title);
        // The done title may be no more opaque than the secondary colour, plus a margin of 12.
        EXPECT_LT(darkest(done), Theme::color(Theme::Role::secondary, scheme).alpha() + 12);
        // The strike: a run of ink across the middle, also between the words.
        const int middle = title.height() / 2;
        int inked = 0;
        // One column is scanned across the seven rows around the middle, and a strike must reach
        // an alpha above 60 there.
        for (int y = middle - 3; y <= middle + 3; ++y) {
            inked = std::max(inked, test::pixel(done, {38, y}).alpha());
        }
        EXPECT_GT(inked, 60) << int(scheme);
    }
}

} // namespace
} // namespace pendril
