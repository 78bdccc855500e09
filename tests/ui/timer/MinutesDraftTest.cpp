/*
 * Checks the text rules of the minutes editor. initial turns the seconds left into the draft the
 * field opens with, filtered cuts typed text to what may stay in the field, and read turns a kept
 * draft into minutes to commit, or into nothing.
 */
#include "ui/timer/MinutesDraft.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pendril;

TEST(MinutesDraft, DraftOpensWithTheNearestWholeMinutes)
{
    // Seconds round to the nearest minute with halves going up: 1470 is 24.5 and gives 25, and 29
    // gives 0. NaN also opens at 0.
    const struct {
        double seconds;
        const char* draft;
    } cases[] = {
        {1500, "25"}, {1530, "26"}, // 25.5 minutes: halves go up
        {1470, "25"},               // 24.5 minutes
        {1529, "25"}, {29, "0"},    {30, "1"}, {0, "0"}, {std::nan(""), "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MinutesDraft::initial(c.seconds), QLatin1String(c.draft)) << c.seconds;
    }
}

TEST(MinutesDraft, FilterKeepsTheFirstThreeDigitsOfAnyScript)
{
    // A character stays only if it has a decimal digit value, in any script, up to three of them.
    // A surrogate pair counts as one digit, and ½ or Roman numerals are dropped.
    const struct {
        const char16_t* typed;
        const char16_t* kept;
    } cases[] = {
        {u"12a", u"12"},
        {u"1234", u"123"},
        {u" 2:5 ", u"25"},
        {u"-5", u"5"},
        {u"\u0661\u0662", u"\u0661\u0662"},                 // Arabic-Indic one, two
        {u"\u0968\u0966x", u"\u0968\u0966"},                // Devanagari two, zero
        {u"\U0001D7D0\U0001D7D1", u"\U0001D7D0\U0001D7D1"}, // mathematical bold 2, 3 (surrogates)
        {u"\u00BD\u216B\u2460", u""}, // ½, Roman twelve, circled one: no digit value
        {u"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MinutesDraft::filtered(QStringView(c.typed)), QStringView(c.kept))
            << QString::fromUtf16(c.typed).toStdString();
    }
}

TEST(MinutesDraft, ReadCommitsWhatTheFilterKeeps)
{
    // read does no filtering of its own, so a letter or a fourth digit gives no value. Zero gives
    // none either, so only 1 to 999 commits.
    const struct {
        const char16_t* draft;
        std::optional<qint64> minutes;
    } cases[] = {
        {u"25", 25},
        {u"999", 999},
        {u"007", 7},
        {u"\u0662\u0665", 25},         // Arabic-Indic two, five
        {u"\U0001D7D0\U0001D7D1", 23}, // mathematical bold digits
        {u"0", std::nullopt},
        {u"00", std::nullopt},
        {u"", std::nullopt},
        {u"1a", std::nullopt},
        {u"1234", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MinutesDraft::read(QStringView(c.draft)), c.minutes)
            << QString::fromUtf16(c.draft).toStdString();
    }
}
