/*
 * Exercises PillTabs with two items, "tasks" and "progress", which the fixture lays out 316 pixels
 * wide with 24-pixel segments. Each test sets a selection, then checks the raised capsule's
 * rectangle and pixels, each segment button's accessible selected state and the activated signal.
 * reportsSelected reads the selected flag through the accessibility layer.
 */
#include "ui/look/PillTabs.h"

#include "WidgetImages.h"
#include "ui/look/CapsuleSurface.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

namespace pendril {
namespace {

using test::near;
using test::pixel;

class PillTabsTest : public testing::Test {
protected:
    void SetUp() override
    {
        tabs.setItems({{QStringLiteral("tasks"), QStringLiteral("Tasks")},
                       {QStringLiteral("progress"), QStringLiteral("Progress")}});
        // A minimum segment height of 24 with a 3-pixel inset above and below gives the strip's
        // hint height of 30.
        tabs.setMinimumSegmentHeight(24);
        tabs.resize(316, tabs.sizeHint().height());
        tabs.show();
    }

    bool reportsSelected(int index)
    {
        QAccessibleInterface* segment =
            QAccessible::queryAccessibleInterface(tabs.segments()[index]);
        // A segment with no accessible interface counts as not selected.
        return segment != nullptr && segment->state().selected;
    }

    PillTabs tabs;
};

TEST_F(PillTabsTest, TheSelectedSegmentSitsOnTheRaisedCapsule)
{
    EXPECT_EQ(tabs.height(), 30);
    tabs.setSelection(QStringLiteral("progress"));
    const QRectF selected = tabs.selectionRect();
    // 316 less two 3-pixel insets leaves 310, split into two segments 155 wide; the second starts
    // at 3 + 155 = 158.
    EXPECT_EQ(selected, QRectF(158, 3, 155, 24));

    const ColorScheme scheme = Theme::scheme();
    const QImage image = test::render(tabs);
    // Left of the titles: the raised capsule on the right, the strip's surface on the left.
    EXPECT_TRUE(near(pixel(image, {175, 15}), Theme::color(Theme::Role::selectedSegment, scheme)));
    // x 20 lies in the first, unselected segment, which shows the strip's plain surface fill.
    EXPECT_TRUE(near(pixel(image, {20, 15}), CapsuleSurface::fill(scheme, false), 1));

    EXPECT_FALSE(reportsSelected(0));
    EXPECT_TRUE(reportsSelected(1));
    QAccessibleInterface* segment = QAccessible::queryAccessibleInterface(tabs.segments()[1]);
    EXPECT_EQ(segment->role(), QAccessible::PageTab);
    EXPECT_EQ(segment->text(QAccessible::Name), QStringLiteral("Progress"));
}

TEST_F(PillTabsTest, AValueOutsideTheItemsShowsNoCapsule)
{
    tabs.setSelection(QStringLiteral("tasks"));
    const QImage withCapsule = test::render(tabs);
    // "statistics" is not an item, so no segment is selected and the capsule is gone.
    tabs.setSelection(QStringLiteral("statistics"));
    EXPECT_TRUE(tabs.selectionRect().isEmpty());
    EXPECT_EQ(tabs.selectedIndex(), -1);
    EXPECT_FALSE(reportsSelected(0));
    EXPECT_FALSE(reportsSelected(1));
    const QImage image = test::render(tabs);
    EXPECT_TRUE(near(pixel(image, {20, 15}), CapsuleSurface::fill(Theme::scheme(), false), 1));
    // The strip without a capsule must differ from the one with the capsule on "tasks".
    EXPECT_NE(image, withCapsule);
}

TEST_F(PillTabsTest, PressingASegmentMovesTheSelectionAndReportsIt)
{
    tabs.setSelection(QStringLiteral("tasks"));
    QSignalSpy activated(&tabs, &PillTabs::activated);

    QTest::mouseClick(tabs.segments()[1], Qt::LeftButton);
    ASSERT_EQ(activated.size(), 1);
    // activated carries the item's value string, not its index.
    EXPECT_EQ(activated[0][0], QVariant(QStringLiteral("progress")));
    EXPECT_EQ(tabs.selection(), QVariant(QStringLiteral("progress")));
    EXPECT_EQ(tabs.selectionRect(), QRectF(158, 3, 155, 24));

    // The selected one again: reported again, nothing moves.
    const QImage before = test::render(tabs);
    QTest::mouseClick(tabs.segments()[1], Qt::LeftButton);
    EXPECT_EQ(activated.size(), 2);
    // Clicking the selected segment again emits activated but draws the same pixels.
    EXPECT_EQ(test::render(tabs), before);

    // A change from outside moves the capsule and reports nothing.
    tabs.setSelection(QStringLiteral("tasks"), true);
    // setSelection, called here with true as its second argument, moved the capsule back to the
    // first segment at x 3 without emitting activated.
    EXPECT_EQ(tabs.selectionRect(), QRectF(3, 3, 155, 24));
    EXPECT_EQ(activated.size(), 2);
}

} // namespace
} // namespace pendril
