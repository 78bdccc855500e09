#include "core/stats/StreakCalculator.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pendril;

namespace {

// D1 is the first day of a run; the days step across a month, a leap day and a year's end.
const DayKey d1(2024, 2, 20);

DayKey d(qint64 n)
{
    return d1.adding(n - 1);
}

// Minutes per day from a pattern: one character per day from D1 on, '#' met (30 minutes), '-'
// an entry below the goal (24 minutes), '.' no entry.
std::map<DayKey, qint64> days(const std::string& pattern)
{
    std::map<DayKey, qint64> minutes;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '#') {
            minutes[d(qint64(i) + 1)] = 30;
        } else if (pattern[i] == '-') {
            minutes[d(qint64(i) + 1)] = 24;
        }
    }
    return minutes;
}

StreakResult result(qint64 current, qint64 longest, qint64 freezes, std::set<DayKey> frozen,
                    bool todayMet)
{
    return StreakResult{current, longest, freezes, std::move(frozen), todayMet};
}

} // namespace

TEST(StreakCalculator, RunsFreezesAndToday)
{
    const struct {
        const char* what;
        std::string pattern;
        qint64 today;
        bool freezes;
        StreakResult expected;
    } cases[] = {
        {"no entries", "", 5, true, StreakResult::empty()},
        {"only entries below the goal", "---", 3, true, StreakResult::empty()},
        {"today is the only met day", "#", 1, true, result(1, 1, 0, {}, true)},
        {"today not met yet keeps the run up to yesterday", "##", 3, true,
         result(2, 2, 0, {}, false)},
        {"today with an entry below the goal does not break the run", "##-", 3, true,
         result(2, 2, 0, {}, false)},
        {"a freeze earned on day 7 covers day 8", "#######.#", 9, true,
         result(8, 8, 0, {d(8)}, true)},
        {"without freezes the missed day breaks the run", "#######.#", 9, false,
         result(1, 7, 0, {}, true)},
        {"two missed days: one frozen, one breaks", "#######..#", 10, true,
         result(1, 7, 0, {d(8)}, true)},
        {"the third freeze is lost to the cap", std::string(21, '#'), 22, true,
         result(21, 21, 2, {}, false)},
        {"today's met day can earn a freeze", "#######", 7, true, result(7, 7, 1, {}, true)},
        {"two freezes spent, the third missed day breaks", std::string(14, '#') + "...#", 18, true,
         result(1, 14, 0, {d(15), d(16)}, true)},
        // Had the frozen day 8 counted, day 14 would have earned a freeze for day 15.
        {"a frozen day does not count toward the next freeze",
         "#######." + std::string(6, '#') + ".#", 16, true, result(1, 13, 0, {d(8)}, true)},
        {"frozen days stay after the run breaks", "#######.#....##", 15, true,
         result(2, 8, 0, {d(8)}, true)},
        {"days before the first met day play no part", "--.-###", 7, true,
         result(3, 3, 0, {}, true)},
        {"met days after today are ignored", "#.##", 2, true, result(1, 1, 0, {}, false)},
        {"only met days after today", "..##", 2, true, StreakResult::empty()},
        {"a met day long ago, nothing since", "#", 400, true, result(0, 1, 0, {}, false)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StreakCalculator::compute(days(c.pattern), 25, d(c.today), c.freezes), c.expected)
            << c.what;
    }
}

TEST(StreakCalculator, GoalUnderOneMinuteCountsAsOne)
{
    const std::map<DayKey, qint64> minutes{{d(1), 1}, {d(2), 0}, {d(3), 1}};
    for (const qint64 goal : {qint64(0), qint64(-30), std::numeric_limits<qint64>::min()}) {
        EXPECT_EQ(StreakCalculator::compute(minutes, goal, d(3), false), result(1, 1, 0, {}, true))
            << goal;
    }
}

TEST(StreakCalculator, DistantAndInvalidDaysAreHandledWithoutWalkingEveryDay)
{
    // Eight thousand years between the first met day and today: the gap is counted, not walked.
    const std::map<DayKey, qint64> minutes{
        {DayKey(2000, 1, 1), 30}, {DayKey(2000, 1, 2), 30}, {DayKey(9999, 12, 30), 30}};
    EXPECT_EQ(StreakCalculator::compute(minutes, 25, DayKey(9999, 12, 31), true),
              result(1, 2, 0, {}, false));
    // Keys that name no day are skipped; so is a today that names none.
    const std::map<DayKey, qint64> odd{
        {DayKey(2024, 2, 28), 30}, {DayKey(2024, 2, 30), 30}, {DayKey(2024, 3, 1), 30}};
    EXPECT_EQ(StreakCalculator::compute(odd, 25, DayKey(2024, 3, 2), true),
              result(1, 1, 0, {}, false));
    EXPECT_EQ(StreakCalculator::compute(odd, 25, DayKey(2024, 13, 1), true), StreakResult::empty());
}
