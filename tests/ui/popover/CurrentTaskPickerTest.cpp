/*
 * Checks CurrentTaskPicker, the button whose menu chooses the task a focus session counts toward.
 * The menu lists the open tasks; while one is current it also offers "No task" after a separator.
 * The label shows the current title through PlainText, at 0.85 opacity, and falls back to "Choose
 * a task…" at 0.6 when none is current. Tests change the model or trigger menu actions found by
 * test::item, then read the label, the shown text and the menu's items.
 */
#include "ui/popover/CurrentTaskPicker.h"

#include "PopoverHarness.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QRegularExpression>

using namespace pendril;

namespace {

// The menu's items, the current one marked: drawn with the checkmark and checked for a screen
// reader, the one never without the other.
QStringList marked(const QMenu& menu)
{
    // row advances only on visible actions, keeping it in step with the items test::items returns.
    QStringList shown = test::items(menu);
    int row = 0;
    for (const QAction* action : menu.actions()) {
        if (!action->isVisible()) {
            continue;
        }
        // A consistent item has an icon exactly when it is checked. An icon-less checked item, or
        // an unchecked one with an icon, gets the warning prefix.
        if (action->icon().isNull() == action->isChecked()) {
            shown[row] = QStringLiteral("(checkmark and check differ) ") + shown[row];
        }
        ++row;
    }
    return shown;
}

} // namespace

TEST(CurrentTaskPicker, NoOpenTasksOnlyInvitesToAddOne)
{
    test::ModelHarness harness;
    // The one task is done, so there is nothing open to choose.
    harness.putTasks(TaskList({test::task(QStringLiteral("Done already"), true)}));
    AppModel& model = harness.start();
    CurrentTaskPicker picker(model);
    EXPECT_EQ(picker.label(), QStringLiteral("Choose a task…"));
    EXPECT_DOUBLE_EQ(picker.labelOpacity(), 0.6);
    EXPECT_EQ(marked(*picker.menu()),
              QStringList{QStringLiteral("[Add tasks below to focus on one]")});
    EXPECT_EQ(picker.toolTip(), QStringLiteral("The task this focus session counts toward"));
}

TEST(CurrentTaskPicker, ChoosingATaskAndNone)
{
    test::ModelHarness harness;
    const TaskItem first = test::task(QStringLiteral("Write the report"));
    const TaskItem second = test::task(QStringLiteral("Read mail"));
    harness.putTasks(TaskList({first, second, test::task(QStringLiteral("Old"), true)}));
    AppModel& model = harness.start();
    CurrentTaskPicker picker(model);
    EXPECT_EQ(marked(*picker.menu()),
              (QStringList{QStringLiteral("Write the report"), QStringLiteral("Read mail")}));

    test::item(*picker.menu(), QStringLiteral("Read mail"))->trigger();
    EXPECT_EQ(model.currentTaskID(), second.id);
    EXPECT_EQ(picker.label(), QStringLiteral("Read mail"));
    // A chosen task raises the label from 0.6 to 0.85 opacity.
    EXPECT_DOUBLE_EQ(picker.labelOpacity(), 0.85);
    EXPECT_EQ(marked(*picker.menu()),
              (QStringList{QStringLiteral("Write the report"), QStringLiteral("✓ Read mail"),
                           QStringLiteral("-"), QStringLiteral("No task")}));
    // Chosen again, it stays current and checked.
    test::item(*picker.menu(), QStringLiteral("Read mail"))->trigger();
    // Triggering the current task again does not clear it.
    EXPECT_EQ(model.currentTaskID(), second.id);
    EXPECT_EQ(marked(*picker.menu()),
              (QStringList{QStringLiteral("Write the report"), QStringLiteral("✓ Read mail"),
                           QStringLiteral("-"), QStringLiteral("No task")}));

    test::item(*picker.menu(), QStringLiteral("No task"))->trigger();
    EXPECT_EQ(model.currentTaskID(), std::nullopt);
    EXPECT_EQ(picker.label(), QStringLiteral("Choose a task…"));
    // With nothing current, the separator and "No task" go away and only the two tasks remain.
    EXPECT_EQ(test::items(*picker.menu()).size(), 2);

    // The current task ticked off in the list stops being current, whoever chose it.
    model.setCurrentTaskID(first.id);
    // The label follows the model whichever side sets the current task.
    EXPECT_EQ(picker.label(), QStringLiteral("Write the report"));
    model.toggleTask(first.id);
    EXPECT_EQ(picker.label(), QStringLiteral("Choose a task…"));
    EXPECT_DOUBLE_EQ(picker.labelOpacity(), 0.6);
    EXPECT_EQ(marked(*picker.menu()), QStringList{QStringLiteral("Read mail")});
}

TEST(CurrentTaskPicker, OutsideTitlesShowAsOneLineOfPlainText)
{
    test::ModelHarness harness;
    const QString title = QStringLiteral("Tom & Jerry\nsecond line\tand &Quit <b>bold</b>");
    const QString longTitle = QString(280, QLatin1Char('W'));
    TaskItem odd = test::task(title);
    harness.putTasks(TaskList({odd, test::task(longTitle)}));
    AppModel& model = harness.start();
    model.setCurrentTaskID(odd.id);
    CurrentTaskPicker picker(model);

    // The label shows '&' once and turns the newline and tab into spaces. Markup stays literal.
    EXPECT_EQ(picker.label(), QStringLiteral("Tom & Jerry second line and &Quit <b>bold</b>"));
    // No mnemonic shortcut comes from the '&' in "&Quit".
    EXPECT_TRUE(picker.shortcut().isEmpty());
    // In the menu each '&' is doubled, so it shows as itself and not as a mnemonic.
    EXPECT_EQ(test::items(*picker.menu()).first(),
              QStringLiteral("✓ Tom && Jerry second line and &&Quit <b>bold</b>"));
    // Only the display is cleaned; the stored title is untouched.
    EXPECT_EQ(model.tasks().items().first().title, title);

    // A long title stays on one line within the row, elided.
    test::item(*picker.menu(), QStringLiteral("WWW"))->trigger();
    // The 280-W title would be far wider than the cap, so the picker is held to maximumWidth and
    // the shown text is elided to fit.
    picker.resize(picker.sizeHint());
    EXPECT_LE(picker.width(), CurrentTaskPicker::maximumWidth);
    EXPECT_TRUE(picker.shownText().endsWith(QChar(0x2026)));
    EXPECT_LE(QFontMetricsF(picker.font()).horizontalAdvance(picker.shownText()),
              CurrentTaskPicker::maximumWidth);

    // A title of a megabyte: the label and its item hold only its start.
    const TaskItem huge = test::task(QStringLiteral("megabyte ").repeated(1 << 17));
    // 9 characters × 131,072 repeats is 1,179,648 characters, cut to shownLength plus one ellipsis
    // in both the label and the menu item.
    model.setTasks(TaskList({huge}));
    model.setCurrentTaskID(huge.id);
    EXPECT_LE(picker.label().size(), CurrentTaskPicker::shownLength + 1);
    EXPECT_TRUE(picker.label().startsWith(QStringLiteral("megabyte megabyte")));
    picker.resize(picker.sizeHint());
    EXPECT_TRUE(picker.shownText().endsWith(QChar(0x2026)));
    EXPECT_LE(picker.menu()->actions().first()->text().size(), CurrentTaskPicker::shownLength + 1);
}

TEST(CurrentTaskPicker, TheMenuOpensWithinThePopoverWithLongTitlesCut)
{
    test::ModelHarness harness;
    const QString longTitle = QStringLiteral("Prepare the quarterly planning review with finance, "
                                             "legal & the regional sales leads before Friday");
    const TaskItem current = test::task(longTitle);
    harness.putTasks(TaskList({test::task(QStringLiteral("Read mail")), current}));
    AppModel& model = harness.start();
    model.setCurrentTaskID(current.id);
    // The popover's width, the picker where the timer section puts it (centred, at most 316
    // wide) and as far to the side as a short label would leave it.
    QWidget popover;
    // The popover sits at (200,100) on screen, 348 wide.
    popover.setGeometry(200, 100, 348, 700);
    CurrentTaskPicker picker(model, &popover);
    popover.show();
    // Left 16 is near the popover's edge, and 130 is where a centred short label would sit.
    for (const int left : {16, 130}) {
        SCOPED_TRACE(left);
        picker.setGeometry(left, 300, std::min(picker.sizeHint().width(), 316), 20);
        picker.click();
        QMenu* menu = picker.menu();
        ASSERT_TRUE(test::waitUntil([&] { return menu->isVisible(); }));
        const QRect inside =
            QRect(popover.mapToGlobal(QPoint()), popover.size())
                .adjusted(CurrentTaskPicker::menuInset, 0, -CurrentTaskPicker::menuInset, 0);
        EXPECT_GE(menu->geometry().left(), inside.left());
        EXPECT_LE(menu->geometry().right(), inside.right());
        // The menu opens flush under the picker.
        EXPECT_EQ(menu->geometry().top(), picker.mapToGlobal(QPoint(0, picker.height())).y());
        // The long title cut with "…" (its '&' still shown as one), the short one whole.
        const QStringList shown = test::items(*menu);
        EXPECT_EQ(shown[0], QStringLiteral("Read mail"));
        EXPECT_TRUE(shown[1].startsWith(QStringLiteral("✓ Prepare the quarterly")));
        EXPECT_TRUE(shown[1].endsWith(QChar(0x2026))) << shown[1].toStdString();
        // Matches a lone '&' that is not part of an "&&" pair, which would appear if the cut split
        // a doubled '&'.
        EXPECT_FALSE(shown[1].contains(QRegularExpression(QStringLiteral("(^|[^&])&([^&]|$)"))));
        EXPECT_EQ(shown.mid(2), (QStringList{QStringLiteral("-"), QStringLiteral("No task")}));
        // Hiding the menu lets the next pass open it afresh.
        menu->hide();
    }
}

// The menu's x is the picker's centre less half the menu's width, clamped into the span, and y is
// the row under the picker. Example: centre 250 − 40 = 210. A centre of 130 gives 30, raised to
// the span's left of 100. A centre of 400 gives 300, lowered to 424 − 200 = 224.
TEST(CurrentTaskPicker, TheMenuIsCentredUnderThePickerAndMovedOnlyAsFarAsItsSpanNeeds)
{
    const QRect span(100, 0, 324, 800);
    struct Case {
        QRect picker;
        int menuWidth;
        int x;
    };
    for (const Case& c : {Case{{200, 300, 100, 20}, 80, 210},   // centred
                          Case{{110, 300, 40, 20}, 200, 100},   // held at the left edge
                          Case{{380, 300, 40, 20}, 200, 224},   // held at the right edge
                          Case{{150, 300, 200, 20}, 324, 100}}) // as wide as the span
    {
        // QRect::bottom() is top + height − 1, so 300 + 20 − 1 + 1 = 320 is the first row below
        // the picker.
        EXPECT_EQ(CurrentTaskPicker::menuPosition(c.picker, span, c.menuWidth),
                  QPoint(c.x, c.picker.bottom() + 1));
    }
}
