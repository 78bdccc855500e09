#include "ui/timer/SymbolPickerButton.h"

#include "ui/timer/PresetChips.h"
#include "ui/timer/SymbolGrid.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace pendril;

TEST(SymbolPickerButton, ShowsNoneThenThePickAndCloses)
{
    SymbolPickerButton button;
    button.show();
    EXPECT_EQ(button.accessibleName(), "None");
    EXPECT_GE(button.sizeHint().width(), 28);
    QSignalSpy picked(&button, &SymbolPickerButton::picked);
    button.click();
    QPointer<SymbolPopover> popover = button.popover();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->grid()->selection(), "");
    // No heading over the grid here.
    EXPECT_EQ(popover->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    popover->grid()->tiles()[5]->click(); // leaf
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0][0].toString(), "leaf");
    EXPECT_EQ(button.selection(), "leaf");
    EXPECT_EQ(button.accessibleName(), "leaf");
    EXPECT_TRUE(popover == nullptr || !popover->isVisible());
}

TEST(PresetChips, HighlightTooltipAndClickReport)
{
    PresetChips chips(12);
    ASSERT_EQ(chips.chips().size(), 4);
    EXPECT_EQ(chips.chips()[3]->toolTip(), "90 min focus, 20 min breaks, 30 min long break");
    EXPECT_EQ(chips.chips()[0]->text(), "25 / 5");
    EXPECT_EQ(chips.chips()[0]->sizeHint().height(), 23);

    chips.setActive(DurationPreset::matching(50, 10, 30));
    for (int i = 0; i < 4; ++i) {
        const bool active = i == 2;
        EXPECT_EQ(chips.chips()[i]->isChecked(), active) << i;
        EXPECT_EQ(chips.chips()[i]->chipFont().weight(), active ? QFont::DemiBold : QFont::Medium);
    }

    // Lengths that match no preset highlight nothing; a click reports and changes nothing.
    chips.setActive(std::nullopt);
    QSignalSpy selected(&chips, &PresetChips::selected);
    chips.chips()[0]->click();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0][0].value<DurationPreset>(), DurationPreset::all()[0]);
    for (const PresetChip* chip : chips.chips()) {
        EXPECT_FALSE(chip->isChecked());
    }
}
