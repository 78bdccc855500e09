/*
 * Drives AddTaskField inside a plain window with real key events, against the app model from the
 * shared task fixture. It checks the field's look, Return adding trimmed titles, blank input, and
 * how Escape is shared with a window shortcut. The fixture starts the model first, then builds the
 * window and field and shows the window active, so focus and key events reach the line edit.
 */
#include "ui/tasks/AddTaskField.h"

#include "TaskViewsFixture.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace pendril {
namespace {

using test::titles;

// A window with the field and a close shortcut on Escape, as the popover has.
class AddTaskFieldTest : public testing::Test {
protected:
    void SetUp() override
    {
        model = &harness.start();
        auto* layout = new QVBoxLayout(&window);
        field = new AddTaskField(*model, &window);
        layout->addWidget(field);
        ASSERT_TRUE(test::showActive(window));
    }

    void type(const QString& text) { QTest::keyClicks(&field->lineEdit(), text); }

    // The harness is declared before the window, so the model it owns outlives the window and the
    // field built on it, which are destroyed first.
    test::ModelHarness harness;
    AppModel* model = nullptr;
    QWidget window;
    AddTaskField* field = nullptr;
};

TEST_F(AddTaskFieldTest, LooksLikeAnEmptyCapsule)
{
    EXPECT_EQ(field->height(), 38);
    EXPECT_EQ(field->lineEdit().placeholderText(), QStringLiteral("Add a task\u2026"));
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(field->lineEdit().font().pixelSize(), 14);
}

// Old is marked done first, so the new tasks must land above it in the order typed. After each
// Return the field empties and keeps the focus, and surrounding spaces are trimmed from the title.
TEST_F(AddTaskFieldTest, ReturnAddsTasksInARowAboveDoneOnesWithoutAnotherClick)
{
    model->addTask(QStringLiteral("Old"));
    model->toggleTask(model->tasks().items()[0].id);
    field->lineEdit().setFocus();
    type(QStringLiteral("Write intro"));
    QTest::keyClick(&field->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(field->lineEdit().hasFocus());
    type(QStringLiteral("  Review  "));
    QTest::keyClick(&field->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(titles(*model), (QStringList{QStringLiteral("Write intro"), QStringLiteral("Review"),
                                           QStringLiteral("Old")}));
}

// Neither spaces alone nor empty input changes the model, yet both still clear the field. A new
// TaskChanges is made for each pass, so every pass checks only its own Return.
TEST_F(AddTaskFieldTest, ReturnWithNothingButSpacesAddsNothingButEmptiesAndKeepsFocus)
{
    field->lineEdit().setFocus();
    for (const QString& typed : {QStringLiteral("   "), QString()}) {
        type(typed);
        test::TaskChanges changes(*model);
        QTest::keyClick(&field->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(changes.list.isEmpty()) << typed.size();
        EXPECT_TRUE(field->text().isEmpty());
        EXPECT_TRUE(field->lineEdit().hasFocus());
    }
    EXPECT_TRUE(model->tasks().items().isEmpty());
}

// The first Escape is taken by the field: it clears the draft, gives up the focus, adds nothing
// and does not trigger the window's Escape shortcut. The second Escape, sent to the window once
// the field has let go, does trigger it.
TEST_F(AddTaskFieldTest, EscapeEmptiesAndLetsGoAndOnlyASecondOneReachesTheWindow)
{
    QShortcut close(QKeySequence(Qt::Key_Escape), &window);
    QSignalSpy closed(&close, &QShortcut::activated);
    field->lineEdit().setFocus();
    type(QStringLiteral("Half a thought"));

    QTest::keyClick(window.focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(field->lineEdit().hasFocus());
    EXPECT_EQ(closed.size(), 0);
    EXPECT_TRUE(model->tasks().items().isEmpty());

    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_EQ(closed.size(), 1);
}

} // namespace
} // namespace pendril
