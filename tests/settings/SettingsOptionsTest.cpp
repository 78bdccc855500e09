/*
 * Pins the stored texts of each settings enumeration and how they read back. The rawTexts helper
 * walks an all-cases array, collecting each rawValue and checking that optionFromRawValue returns
 * that same case. One call therefore tests both the order of the texts and the round trip. The
 * later tests check that reading rejects near-miss texts and texts that belong to other
 * enumerations. They also check the integer values of the ambient sounds and which focus guard
 * modes react to a drift.
 */
#include "settings/SettingsOptions.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace pendril;

namespace {

// The raw texts of all cases, in order; each must also read back as its own case.
template <typename Option, std::size_t count>
QStringList rawTexts(const std::array<Option, count>& all)
{
    QStringList texts;
    for (const Option option : all) {
        texts.append(rawValue(option));
        // A case whose text reads back as a different case fails here, and the failure is named by
        // its text. This catches it even when the collected list of texts comes out right.
        EXPECT_EQ(optionFromRawValue<Option>(rawValue(option)), option)
            << rawValue(option).toStdString();
    }
    return texts;
}

} // namespace

TEST(SettingsOptions, StoredTextsAreTheCaseNamesInOrder)
{
    // These texts are stored in the user defaults and carried in backups: they must never change.
    EXPECT_EQ(rawTexts(allTimerStyles), (QStringList{"ring", "bar", "minimal"}));
    EXPECT_EQ(rawTexts(allMenuBarDisplays), (QStringList{"iconAndTime", "iconOnly", "timeOnly"}));
    EXPECT_EQ(rawTexts(allAppearanceModes), (QStringList{"system", "light", "dark"}));
    EXPECT_EQ(rawTexts(allGlassLevels), (QStringList{"off", "low", "medium", "high"}));
    EXPECT_EQ(rawTexts(allMusicSources), (QStringList{"ambient", "appleMusic", "spotify", "none"}));
    EXPECT_EQ(rawTexts(allAmbientSounds), (QStringList{"rain", "white", "pink", "brown"}));
    EXPECT_EQ(rawTexts(allFocusGuardModes), (QStringList{"off", "track", "nudge", "hide"}));
}

TEST(SettingsOptions, TheNoiseKindIsTheSoundsPosition)
{
    // Each sound's integer value must match its place in allAmbientSounds, from rain at 0 through
    // brown at 3.
    EXPECT_EQ(static_cast<int>(AmbientSound::rain), 0);
    EXPECT_EQ(static_cast<int>(AmbientSound::white), 1);
    EXPECT_EQ(static_cast<int>(AmbientSound::pink), 2);
    EXPECT_EQ(static_cast<int>(AmbientSound::brown), 3);
}

TEST(SettingsOptions, ReadingTakesOnlyTheExactText)
{
    // Each of these gives nullopt: a change of case, surrounding whitespace, a trailing newline,
    // empty text, a list of texts, and a number. Reading does no trimming, case folding or index
    // lookup.
    for (const QString text : {"Ring", "RING", " ring", "ring ", "ring\n", "", "bar,ring", "0"}) {
        EXPECT_EQ(optionFromRawValue<TimerStyle>(text), std::nullopt) << text.toStdString();
    }
    // A text only names cases of the enumeration being read.
    EXPECT_EQ(optionFromRawValue<GlassLevel>(u"off"), GlassLevel::off);
    EXPECT_EQ(optionFromRawValue<FocusGuardMode>(u"off"), FocusGuardMode::off);
    // The text off names a case in GlassLevel and in FocusGuardMode but not in AppearanceMode.
    // Lookup therefore only matches the cases of the enumeration being read.
    EXPECT_EQ(optionFromRawValue<AppearanceMode>(u"off"), std::nullopt);
    EXPECT_EQ(optionFromRawValue<MenuBarDisplay>(u"ring"), std::nullopt);
    EXPECT_EQ(optionFromRawValue<TimerStyle>(u"iconOnly"), std::nullopt);
    EXPECT_EQ(optionFromRawValue<MusicSource>(u"rain"), std::nullopt);
}

TEST(SettingsOptions, OnlyNudgeAndHideReactToADrift)
{
    EXPECT_FALSE(reactsToDrift(FocusGuardMode::off));
    EXPECT_FALSE(reactsToDrift(FocusGuardMode::track));
    EXPECT_TRUE(reactsToDrift(FocusGuardMode::nudge));
    EXPECT_TRUE(reactsToDrift(FocusGuardMode::hide));
}
