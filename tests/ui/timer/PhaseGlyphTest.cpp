/*
 * Checks the phase glyph and its icon picker. A PhaseGlyph reads the focus and break symbols from
 * AppSettings and shows the one for its phase. A click opens a SymbolPopover whose SymbolGrid
 * marks the current symbol, and a pick writes that phase's setting and closes the popover. Each
 * test gets fresh in-memory settings.
 */
#include "ui/timer/PhaseGlyph.h"

#include "settings/AppSettings.h"
#include "support/MemoryDefaults.h"
#include "ui/timer/SymbolGrid.h"
#include "ui/timer/SymbolPopover.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

using pendril::AppSettings;
using pendril::Phase;
using pendril::SymbolGrid;
using pendril::SymbolPopover;
using pendril::SymbolTile;

namespace {

class PhaseGlyph : public testing::Test {
protected:
    // Looks up a grid tile by symbol name. It returns nullptr when no tile has that name, which
    // callers assert against.
    SymbolTile* tile(SymbolGrid& grid, const QString& name)
    {
        for (SymbolTile* tile : grid.tiles()) {
            if (tile->name() == name) {
                return tile;
            }
        }
        return nullptr;
    }

    // The heading is the text of the popover's first QLabel child, or an empty string when there
    // is none.
    QString heading(const SymbolPopover& popover)
    {
        const auto* label = popover.findChild<QLabel*>();
        return label == nullptr ? QString() : label->text();
    }

    // m_settings is built from this object, and members are built in declaration order, so it must
    // come first.
    pendril::test::MemoryDefaults m_defaults;
    AppSettings m_settings{m_defaults};
};

} // namespace

TEST_F(PhaseGlyph, ContentLabelAndHeadingByPhase)
{
    m_settings.setFocusSymbol("eye");
    m_settings.setBreakSymbol("leaf");
    // Pausing swaps only the drawn symbol. The name, heading and selection still follow the focus
    // setting, and both break phases share one symbol.
    const struct {
        Phase phase;
        bool paused;
        const char* symbol;
        const char* label;
        const char* heading;
        const char* selected;
    } cases[] = {
        {Phase::focus, false, "eye", "Focus icon", "FOCUS ICON", "eye"},
        // Paused shows the pause symbol but still names, and edits, the focus icon.
        {Phase::focus, true, "pause.fill", "Focus icon", "FOCUS ICON", "eye"},
        {Phase::shortBreak, false, "leaf", "Break icon", "BREAK ICON", "leaf"},
        {Phase::longBreak, false, "leaf", "Break icon", "BREAK ICON", "leaf"},
    };
    for (const auto& c : cases) {
        pendril::PhaseGlyph glyph(m_settings);
        glyph.show();
        glyph.setState(c.phase, c.paused);
        EXPECT_EQ(glyph.symbol(), c.symbol);
        EXPECT_EQ(glyph.accessibleName(), c.label);
        EXPECT_EQ(glyph.toolTip(), "Change this icon");
        glyph.click();
        ASSERT_NE(glyph.popover(), nullptr);
        EXPECT_EQ(heading(*glyph.popover()), c.heading);
        EXPECT_EQ(glyph.popover()->grid()->selection(), c.selected);
        glyph.popover()->close();
    }
}

TEST_F(PhaseGlyph, EmptySymbolDrawsTheDotAndSelectsNoIcon)
{
    m_settings.setFocusSymbol("");
    pendril::PhaseGlyph glyph(m_settings);
    glyph.show();
    EXPECT_EQ(glyph.symbol(), "");
    glyph.click();
    ASSERT_NE(glyph.popover(), nullptr);
    // An empty setting maps to the grid's unnamed tile, which is checked and titled "No icon".
    SymbolTile* none = tile(*glyph.popover()->grid(), "");
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isChecked());
    EXPECT_EQ(none->toolTip(), "No icon");
    glyph.popover()->close();
    glyph.setState(Phase::focus, true);
    EXPECT_EQ(glyph.symbol(), "pause.fill");
}

TEST_F(PhaseGlyph, PickingMoonSetsOnlyTheFocusSymbolAndCloses)
{
    m_settings.setBreakSymbol("cup.and.saucer");
    pendril::PhaseGlyph glyph(m_settings);
    glyph.show();
    glyph.click();
    // Held in a QPointer because closing may delete the popover, so the last check accepts it
    // either gone or hidden.
    QPointer<SymbolPopover> popover = glyph.popover();
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    SymbolTile* moon = tile(*popover->grid(), "moon");
    ASSERT_NE(moon, nullptr);
    EXPECT_EQ(moon->toolTip(), "moon");
    QTest::mouseClick(moon, Qt::LeftButton, {}, moon->rect().center());
    // A glyph given no state edits the focus setting, and the break setting keeps its value.
    EXPECT_EQ(m_settings.focusSymbol(), "moon");
    EXPECT_EQ(m_settings.breakSymbol(), "cup.and.saucer");
    EXPECT_EQ(glyph.symbol(), "moon");
    EXPECT_TRUE(popover == nullptr || !popover->isVisible());
}

TEST_F(PhaseGlyph, EscapeClosesThePopoverWithoutAPick)
{
    pendril::PhaseGlyph glyph(m_settings);
    glyph.show();
    glyph.click();
    QPointer<SymbolPopover> popover = glyph.popover();
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    QTest::keyClick(popover, Qt::Key_Escape);
    EXPECT_TRUE(popover == nullptr || !popover->isVisible());
    EXPECT_EQ(m_settings.focusSymbol(), "eye");
}

TEST(SymbolGrid, NineteenTilesInRowsOfSixAndEveryPickReported)
{
    SymbolGrid grid;
    // Tiles are 32 square on a 38 stride. The sixth tile sits at x 190, so the row is 190 + 32 =
    // 222 wide, and tile 18 starts the fourth row at y 3 × 38 = 114.
    EXPECT_EQ(grid.width(), 222);
    ASSERT_EQ(grid.tiles().size(), 19);
    EXPECT_EQ(grid.tiles()[5]->geometry(), QRect(190, 0, 32, 32));
    EXPECT_EQ(grid.tiles()[18]->geometry(), QRect(0, 114, 32, 32));
    EXPECT_EQ(grid.tiles()[18]->accessibleName(), "No icon");

    QStringList picks;
    QObject::connect(&grid, &SymbolGrid::picked, [&picks](const QString& name) { picks << name; });
    // Clicking the tile already selected still emits picked, and the check then moves to the
    // clicked tile alone.
    grid.setSelection("leaf");
    grid.tiles()[5]->click(); // leaf again: still reported
    grid.tiles()[0]->click();
    EXPECT_EQ(picks, (QStringList{"leaf", "eye"}));
    EXPECT_TRUE(grid.tiles()[0]->isChecked());
    EXPECT_FALSE(grid.tiles()[5]->isChecked());
}
