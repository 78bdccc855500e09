/*
 * Checks TimeFormat's two text forms. clock turns seconds into m:ss, or h:mm:ss from one hour on.
 * It rounds up, treats negatives and NaN as zero, and caps huge values at the largest signed
 * 64-bit second count. duration turns whole minutes into hours and minutes, and each part carries
 * the sign.
 */
#include "core/time/TimeFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pendril;

TEST(TimeFormat, ClockRoundsUpAndNeverOverflows)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Rounding comes before the hour split: 3599.5 rounds up to 3600 and so becomes 1:00:00 rather
    // than 60:00.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {59.2, "1:00"},
        {0, "0:00"},
        {-3, "0:00"},
        {0.001, "0:01"},
        {65, "1:05"},
        {3599, "59:59"},
        {3599.5, "1:00:00"},
        {5400, "1:30:00"},
        {36000, "10:00:00"},
        {360000 + 61, "100:01:01"},
        {std::nan(""), "0:00"},
        {-inf, "0:00"},
        {-1e300, "0:00"},
        // The largest signed 64-bit count of seconds.
        {inf, "2562047788015215:30:07"},
        {1e300, "2562047788015215:30:07"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeFormat::clock(c.seconds), QLatin1String(c.text)) << c.seconds;
    }
}

TEST(TimeFormat, DurationInHoursAndMinutes)
{
    const struct {
        qint64 minutes;
        const char* text;
    } cases[] = {
        {0, "0m"},
        {59, "59m"},
        {60, "1h"},
        {61, "1h 1m"},
        {150, "2h 30m"},
        {-30, "-30m"},
        {-59, "-59m"},
        {-60, "-1h"},
        {-90, "-1h -30m"},
        {-120, "-2h"},
        {std::numeric_limits<qint64>::max(), "153722867280912930h 7m"},
        {std::numeric_limits<qint64>::min(), "-153722867280912930h -8m"},
    };
    // -90 gives "-1h -30m", with both parts negative. The minimum gives -8m where the maximum
    // gives 7m because its magnitude is one larger.
    for (const auto& c : cases) {
        EXPECT_EQ(TimeFormat::duration(c.minutes), QLatin1String(c.text)) << c.minutes;
    }
}
