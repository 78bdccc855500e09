/*
 * Checks the built-in duration presets: the four presets in their fixed order with their id, title
 * and summary texts, lookup of a preset by its exact focus, short-break and long-break minutes,
 * and the minute range allowed for each phase.
 */
#include "core/records/DurationPreset.h"

#include <gtest/gtest.h>

using namespace pendril;

TEST(DurationPreset, BuiltInPresetsWithTheirTexts)
{
    const struct {
        const char* id;
        const char* title;
        const char* summary;
    } expected[] = {
        {"25/5/15", "25 / 5", "25 min focus, 5 min breaks, 15 min long break"},
        {"45/15/30", "45 / 15", "45 min focus, 15 min breaks, 30 min long break"},
        {"50/10/30", "50 / 10", "50 min focus, 10 min breaks, 30 min long break"},
        {"90/20/30", "90 / 20", "90 min focus, 20 min breaks, 30 min long break"},
    };
    // The size is asserted first, so a table of the wrong length stops the test before the loop
    // indexes all()[i] past its end.
    ASSERT_EQ(DurationPreset::all().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const DurationPreset& preset = DurationPreset::all()[i];
        EXPECT_EQ(preset.id(), QLatin1String(expected[i].id));
        EXPECT_EQ(preset.title(), QLatin1String(expected[i].title));
        EXPECT_EQ(preset.summary(), QLatin1String(expected[i].summary));
    }
}

TEST(DurationPreset, MatchingNeedsAllThreeLengths)
{
    // A preset matches only when all three lengths agree: 50/10/30 is the third preset and 25/5/15
    // the first.
    EXPECT_EQ(DurationPreset::matching(50, 10, 30), DurationPreset::all()[2]);
    EXPECT_EQ(DurationPreset::matching(25, 5, 15), DurationPreset::all()[0]);
    // 25/5/30 agrees with the first preset on focus and short break but not on the long break, so
    // no preset is returned; 30/10/50 matches none in any position.
    EXPECT_EQ(DurationPreset::matching(25, 5, 30), std::nullopt);
    EXPECT_EQ(DurationPreset::matching(30, 10, 50), std::nullopt);
}

TEST(DurationPreset, AllowedMinutesPerPhase)
{
    using Range = DurationPreset::MinuteRange;
    // Each phase starts at 1 minute; focus goes up to 120 and both breaks up to 60.
    EXPECT_EQ(DurationPreset::range(Phase::focus), (Range{1, 120}));
    EXPECT_EQ(DurationPreset::range(Phase::shortBreak), (Range{1, 60}));
    EXPECT_EQ(DurationPreset::range(Phase::longBreak), (Range{1, 60}));
}
