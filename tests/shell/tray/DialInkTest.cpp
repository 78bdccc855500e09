#include "shell/tray/DialInk.h"

#include <gtest/gtest.h>

using namespace pendril;

TEST(DialInk, ThePanelsColourDecidesWhereItIsKnownElseTheTrayElseTheScheme)
{
    const QColor red(Qt::red);
    const QColor paleYellow(0xff, 0xf0, 0xa0);
    const struct {
        const char* what;
        std::optional<QColor> tray;
        std::optional<QColor> panel;
        std::optional<bool> dark;
        QColor color;
        std::optional<QColor> backing;
    } cases[] = {
        {"a dark panel on a light desktop", {}, QColor(0x20, 0x20, 0x20), false, DialInk::onDark,
         {}},
        {"a light panel on a dark desktop", {}, QColor(0xf0, 0xf0, 0xf0), true, DialInk::onLight,
         {}},
        {"a mid-grey panel", {}, QColor(0x80, 0x80, 0x80), {}, DialInk::onLight, {}},
        {"a blue panel", {}, QColor(0x34, 0x65, 0xa4), {}, DialInk::onDark, {}},
        {"the tray's colour where it reads on the panel", red, QColor(Qt::white), {}, red, {}},
        {"not where it doesn't", paleYellow, QColor(Qt::white), {}, DialInk::onLight, {}},
        {"the tray's colour where the panel can't be read", paleYellow, {}, true, paleYellow, {}},
        {"nothing known: dark on a light backing", {}, {}, {}, DialInk::onLight,
         DialInk::onDark},
        {"only a dark scheme: light on a dark backing", {}, {}, true, DialInk::onDark,
         DialInk::onLight},
    };
    for (const auto& c : cases) {
        const DialInk ink = DialInk::choose(c.tray, c.panel, c.dark);
        EXPECT_EQ(ink.color, c.color) << c.what;
        EXPECT_EQ(ink.backing, c.backing) << c.what;
    }
}

TEST(DialInk, ABreakIsDimmedOnlyAsFarAsThePanelAllows)
{
    // Black and white panels leave room for the usual dimming; a mid-grey one does not.
    for (const QColor& panel : {QColor(Qt::black), QColor(Qt::white)}) {
        EXPECT_EQ(DialInk::choose(std::nullopt, panel, std::nullopt).breakOpacity,
                  DialMark::breakDimming);
    }
    const QColor grey(0x80, 0x80, 0x80);
    const DialInk ink = DialInk::choose(std::nullopt, grey, std::nullopt);
    EXPECT_GT(ink.breakOpacity, DialMark::breakDimming);
    EXPECT_GE(DialInk::contrast(DialInk::over(grey, ink.color, ink.breakOpacity), grey), 3.0);
    // Without the panel's colour, as far as a ring on its backing reads on any grey.
    for (const bool dark : {false, true}) {
        const DialInk backed = DialInk::choose(std::nullopt, std::nullopt, dark);
        EXPECT_GT(backed.breakOpacity, DialMark::breakDimming);
        EXPECT_LT(backed.breakOpacity, 1.0);
    }
}

// Issue: XFCE recoloured the dial with a light theme's dark text colour on a dark panel
// (#2E3436 on #1F1F21, 1.3:1); there the host is sent pictures in the colour that reads.
TEST(DialInk, TheThemesInkReadsOnlyOnAPanelOfTheOtherLightness)
{
    const struct {
        QColor panel;
        std::optional<bool> darkScheme;
        bool reads;
    } cases[] = {
        {QColor(0x1f, 0x1f, 0x21), false, false}, {QColor(0x1f, 0x1f, 0x21), std::nullopt, false},
        {QColor(0x1f, 0x1f, 0x21), true, true},   {QColor(0xf6, 0xf5, 0xf4), false, true},
        {QColor(0xf6, 0xf5, 0xf4), true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DialInk::themeInkReads(c.panel, c.darkScheme), c.reads)
            << c.panel.name().toStdString() << ' ' << c.darkScheme.value_or(false);
    }
}
