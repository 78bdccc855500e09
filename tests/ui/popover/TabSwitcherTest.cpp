/*
 * Checks the popover's two-segment tab strip: its titles, tooltip, segment height and title fonts.
 * It also checks that clicking a segment emits picked with that tab, and that setTab changes the
 * tab without emitting picked.
 */
#include "ui/popover/TabSwitcher.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QSignalSpy>

namespace pendril {
namespace {

TEST(TabSwitcher, TwoTitledSegmentsThatReportAPick)
{
    TabSwitcher strip;
    // Resized and shown so the segments get real geometry before their height is checked.
    strip.resize(316, strip.sizeHint().height());
    strip.show();
    ASSERT_EQ(strip.segments().size(), 2);
    EXPECT_EQ(strip.segments()[0]->text(), QStringLiteral("Tasks"));
    EXPECT_EQ(strip.segments()[1]->text(), QStringLiteral("Progress"));
    EXPECT_EQ(strip.toolTip(), QStringLiteral("Tasks Ctrl+1 \u00b7 Progress Ctrl+2"));
    EXPECT_GE(strip.segments()[0]->height(), 24);
    EXPECT_EQ(strip.titleFont(true).pixelSize(), 12);
    EXPECT_EQ(strip.titleFont(true).weight(), QFont::DemiBold);
    EXPECT_EQ(strip.titleFont(false).weight(), QFont::Medium);
    EXPECT_EQ(strip.tab(), PopoverTab::tasks);

    QSignalSpy picks(&strip, &TabSwitcher::picked);
    strip.segments()[1]->click();
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks[0][0].value<PopoverTab>(), PopoverTab::progress);
    strip.setTab(PopoverTab::tasks, false);
    EXPECT_EQ(strip.tab(), PopoverTab::tasks);
    EXPECT_EQ(picks.size(), 1) << "setting the tab is not a pick";
}

} // namespace
} // namespace pendril
