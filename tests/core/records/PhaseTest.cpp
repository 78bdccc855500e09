/*
 * Checks the three phases' raw strings, display titles and break flags, that phaseFromRawValue
 * accepts exactly the raw strings rawValue writes, and the order of allPhases.
 */
#include "core/records/Phase.h"

#include <gtest/gtest.h>

using namespace pendril;

TEST(Phase, RawValuesTitlesAndBreaks)
{
    const struct {
        Phase phase;
        const char* raw;
        const char* title;
        bool isBreak;
    } cases[] = {
        {Phase::focus, "focus", "Focus", false},
        {Phase::shortBreak, "shortBreak", "Short Break", true},
        {Phase::longBreak, "longBreak", "Long Break", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rawValue(c.phase), QLatin1StringView(c.raw));
        EXPECT_EQ(title(c.phase), QLatin1StringView(c.title));
        EXPECT_EQ(isBreak(c.phase), c.isBreak);
        // Parsing each raw string gives back its own phase.
        EXPECT_EQ(phaseFromRawValue(QLatin1StringView(c.raw).toString()), c.phase);
    }
    EXPECT_EQ(allPhases[0], Phase::focus);
    EXPECT_EQ(allPhases[2], Phase::longBreak);
}

TEST(Phase, RefusesAnyOtherText)
{
    // Matching is exact: other letter case, surrounding spaces, the display title and the empty
    // string are all refused.
    for (const char16_t* text :
         {u"Focus", u" focus", u"FOCUS", u"shortbreak", u"Short Break", u""}) {
        EXPECT_FALSE(phaseFromRawValue(text)) << QString::fromUtf16(text).toStdString();
    }
}
