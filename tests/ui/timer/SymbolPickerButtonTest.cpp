/*
 * Checks the symbol picker button, with the mouse and with the keyboard, and the row of duration
 * preset chips. A click or Space asks the button for its popover, whose grid holds the tiles. A
 * tile picked by click or Return emits `picked`, updates the button's selection and accessible
 * name, and closes the popover. Focus moves between tiles by whole rows and single tiles, and the
 * focus ring follows it. The chip test shows that `setActive` alone decides which chip is checked,
 * while a click only reports its preset.
 */
#include "ui/timer/SymbolPickerButton.h"

#include "tasks/TaskViewsFixture.h"
#include "ui/look/FocusRing.h"
#include "ui/timer/PresetChips.h"
#include "ui/timer/SymbolGrid.h"
#include "ui/timer/SymbolPopover.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace pendril;

TEST(SymbolPickerButton, ShowsNoneThenThePickAndCloses)
{
    SymbolPickerButton button;
    button.show();
    EXPECT_EQ(button.accessibleName(), "None");
    EXPECT_GE(button.sizeHint().width(), 28);
    QSignalSpy picked(&button, &SymbolPickerButton::picked);
    button.click();
    // A QPointer, because the popover may be deleted when it closes; the check at the end accepts
    // either deleted or hidden.
    QPointer<SymbolPopover> popover = button.popover();
    ASSERT_NE(popover, nullptr);
    // Nothing has been picked yet, so the grid opens with an empty selection.
    EXPECT_EQ(popover->grid()->selection(), "");
    // No heading over the grid here.
    EXPECT_EQ(popover->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    // The sixth tile; the expectations below take its name to be leaf.
    popover->grid()->tiles()[5]->click(); // leaf
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0][0].toString(), "leaf");
    EXPECT_EQ(button.selection(), "leaf");
    EXPECT_EQ(button.accessibleName(), "leaf");
    EXPECT_TRUE(popover == nullptr || !popover->isVisible());
}

TEST(SymbolPickerButton, TheKeyboardPicksInTheGridToo)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("Before"), &window);
    auto* button = new SymbolPickerButton(&window);
    layout->addWidget(before);
    layout->addWidget(button);
    button->setSelection(QStringLiteral("leaf"));
    // The window must be active for the Tab and key clicks below to reach the focused widget.
    ASSERT_TRUE(test::showActive(window));
    before->setFocus(Qt::OtherFocusReason);
    // Tab from the plain button must land on the picker, so the picker takes tab focus.
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(button->hasFocus());
    QSignalSpy picked(button, &SymbolPickerButton::picked);

    // Space opens it with the focus, and the ring, on the selected tile.
    QTest::keyClick(button, Qt::Key_Space);
    QPointer<SymbolPopover> popover = button->popover();
    ASSERT_NE(popover, nullptr);
    const QVector<SymbolTile*>& tiles = popover->grid()->tiles();
    // The selection set to leaf before showing is tile 5, so the focus opens on it rather than on
    // the first tile.
    ASSERT_EQ(QApplication::focusWidget(), tiles[5]);
    EXPECT_TRUE(FocusRing::isShown(tiles[5]));
    // Down goes a whole row, Left one tile; Up at the top stays.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), tiles[5 + SymbolGrid::columns]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), tiles[4 + SymbolGrid::columns]);
    // The first Up returns from 4 + columns to 4. The second Up is on the top row and leaves the
    // focus there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), tiles[4]);
    EXPECT_TRUE(FocusRing::isShown(tiles[4]));

    // Return picks it and closes; the focus is back on the button, ring and all.
    const QString name = tiles[4]->name();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0][0].toString(), name);
    EXPECT_TRUE(popover == nullptr || !popover->isVisible());
    EXPECT_TRUE(button->hasFocus());
    EXPECT_TRUE(FocusRing::isShown(button));
}

TEST(PresetChips, HighlightTooltipAndClickReport)
{
    PresetChips chips(12);
    ASSERT_EQ(chips.chips().size(), 4);
    EXPECT_EQ(chips.chips()[3]->toolTip(), "90 min focus, 20 min breaks, 30 min long break");
    EXPECT_EQ(chips.chips()[0]->text(), "25 / 5");
    EXPECT_EQ(chips.chips()[0]->sizeHint().height(), 23);

    // The 50 / 10 / 30 lengths are the third chip's preset, so only index 2 is checked and only it
    // gets the heavier weight.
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
    // The click reports the first preset. Because the active preset was cleared, no chip becomes
    // checked.
    EXPECT_EQ(selected[0][0].value<DurationPreset>(), DurationPreset::all()[0]);
    for (const PresetChip* chip : chips.chips()) {
        EXPECT_FALSE(chip->isChecked());
    }
}
