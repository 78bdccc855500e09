/*
 * Checks StatBlock's value text, emphasis role, font and size hint, and when its RollingText value
 * rolls. The value widget is found with findChild and inspected directly.
 */
#include "ui/look/StatBlock.h"

#include "ui/look/Fonts.h"
#include "ui/look/RollingText.h"
#include "ui/look/SpringAnimation.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

using namespace pendril;

TEST(StatBlock, ValueLabelAndEmphasis)
{
    const struct {
        bool emphasized;
        Theme::Role role;
    } cases[] = {{true, Theme::Role::primary}, {false, Theme::Role::secondary}};
    for (const auto& c : cases) {
        StatBlock block("flame.fill", "12", "Current streak", c.emphasized);
        auto* value = block.findChild<RollingText*>();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->text(), "12");
        EXPECT_EQ(value->role(), c.role);
        EXPECT_EQ(value->font().pixelSize(), 18);
        // Wide enough for the label, tall enough for both rows.
        EXPECT_GE(block.sizeHint().width(),
                  QFontMetrics(Fonts::caption2()).horizontalAdvance("Current streak"));
        EXPECT_GE(block.sizeHint().height(),
                  value->sizeHint().height() + 2 + QFontMetrics(Fonts::caption2()).height());
        block.setEmphasized(!c.emphasized);
        EXPECT_NE(value->role(), c.role);
    }
}

TEST(StatBlock, ChangedDigitsRollWhileShown)
{
    // Landing at once is turned off so that a change on a shown block can be seen rolling; it is
    // turned back on at the end.
    SpringAnimation::setLandAtOnce(false);
    StatBlock block("clock", "4h 05m", "Focus time");
    auto* value = block.findChild<RollingText*>();
    // Hidden: a change lands at once.
    block.setValue("4h 06m");
    EXPECT_FALSE(value->isRolling());
    block.show();
    // "4h 06m" to "4h 07m" keeps the length and changes one digit, so the text rolls.
    block.setValue("4h 07m");
    EXPECT_EQ(block.value(), "4h 07m");
    EXPECT_TRUE(value->isRolling());
    // A longer text cannot line its digits up: no roll, and the block grows.
    const int before = block.sizeHint().width();
    block.setValue("14h 07m");
    EXPECT_FALSE(value->isRolling());
    EXPECT_GT(block.sizeHint().width(), before);
    SpringAnimation::setLandAtOnce(true);
}
