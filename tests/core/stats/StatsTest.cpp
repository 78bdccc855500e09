#include "core/stats/Stats.h"

#include "support/TestZones.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pendril;

namespace {

const QDate day{2025, 3, 14};

Calendar newYork()
{
    return test::calendar("America/New_York");
}

QDateTime at(QDate date, QTime time, const Calendar& calendar = newYork())
{
    return QDateTime(date, time, calendar.timeZone()).toUTC();
}

FocusSession session(const QDateTime& start, double seconds, Phase phase = Phase::focus,
                     bool completed = true)
{
    FocusSession s;
    s.id = QUuid::createUuid();
    s.start = start;
    s.end = start.addSecs(qint64(seconds));
    s.phase = phase;
    s.plannedSeconds = seconds;
    s.actualSeconds = seconds;
    s.completed = completed;
    return s;
}

FocusSession withApps(FocusSession s, QList<AppUsage> apps)
{
    s.apps = std::move(apps);
    return s;
}

QStringList ids(const QList<AppUsage>& totals)
{
    QStringList result;
    for (const AppUsage& usage : totals) {
        result.append(usage.bundleID);
    }
    return result;
}

} // namespace

TEST(Stats, EmptyHistoryGivesEmptyResults)
{
    EXPECT_TRUE(Stats::focusMinutesByDay({}, 4, newYork()).empty());
    EXPECT_EQ(Stats::summary({}, newYork()), Stats::Summary{});
    EXPECT_FALSE(Stats::summary({}, newYork()).mostProductiveHour);
    EXPECT_TRUE(Stats::appTotals({}, QDateTime()).isEmpty());
}

TEST(Stats, FocusMinutesByDay)
{
    const QList<FocusSession> sessions{
        // Under a minute alone still gives the day an entry.
        session(at(day, QTime(9, 0)), 59.5),
        // Two sessions of 59.5 s add up before the minutes are cut: 119 s is one minute.
        session(at(day.addDays(1), QTime(9, 0)), 59.5),
        session(at(day.addDays(1), QTime(10, 0)), 59.5),
        // 01:30 with the day starting at 04:00 belongs to the day before.
        session(at(day.addDays(3), QTime(1, 30)), 1500),
        session(at(day.addDays(3), QTime(4, 0)), 600, Phase::focus, false),
        // Breaks count for nothing, not even an empty entry.
        session(at(day.addDays(5), QTime(9, 0)), 1200, Phase::shortBreak),
        session(at(day.addDays(5), QTime(10, 0)), 1200, Phase::longBreak),
    };
    const std::map<DayKey, qint64> expected{
        {{2025, 3, 14}, 0}, {{2025, 3, 15}, 1}, {{2025, 3, 16}, 25}, {{2025, 3, 17}, 10}};
    EXPECT_EQ(Stats::focusMinutesByDay(sessions, 4, newYork()), expected);

    // With the day starting at midnight, 01:30 is on its own date.
    const std::map<DayKey, qint64> atMidnight{
        {{2025, 3, 17}, 35}, {{2025, 3, 14}, 0}, {{2025, 3, 15}, 1}};
    EXPECT_EQ(Stats::focusMinutesByDay(sessions, 0, newYork()), atMidnight);
}

TEST(Stats, DaysFollowTheInjectedZoneAcrossDaylightSaving)
{
    // 03:30 standard time on the fall-back day is still the day before when days start at 4;
    // 04:30 daylight time on the spring-forward day is already that day.
    const QList<FocusSession> sessions{
        session(QDateTime::fromString("2025-11-02T08:30:00Z", Qt::ISODate), 1500),
        session(QDateTime::fromString("2025-03-09T08:30:00Z", Qt::ISODate), 1500),
        // 23:00 in New York is 08:30 the next morning in Kolkata.
        session(QDateTime::fromString("2025-07-01T03:00:00Z", Qt::ISODate), 600),
    };
    const std::map<DayKey, qint64> newYorkDays{
        {{2025, 11, 1}, 25}, {{2025, 3, 9}, 25}, {{2025, 6, 30}, 10}};
    EXPECT_EQ(Stats::focusMinutesByDay(sessions, 4, newYork()), newYorkDays);
    const std::map<DayKey, qint64> kolkataDays{
        {{2025, 11, 2}, 25}, {{2025, 3, 9}, 25}, {{2025, 7, 1}, 10}};
    EXPECT_EQ(Stats::focusMinutesByDay(sessions, 4, test::calendar("Asia/Kolkata")), kolkataDays);
}

TEST(Stats, SummaryOfFocusSessions)
{
    const QList<FocusSession> sessions{
        session(at(day, QTime(9, 10)), 1500),
        session(at(day, QTime(14, 0)), 1500),
        session(at(day, QTime(9, 40)), 600, Phase::focus, false),
        session(at(day, QTime(16, 0)), 1200, Phase::shortBreak),
    };
    Stats::Summary expected;
    expected.totalFocusMinutes = 60;
    expected.completedFocusSessions = 2;
    expected.averageSessionMinutes = 20;
    expected.mostProductiveHour = 9;
    EXPECT_EQ(Stats::summary(sessions, newYork()), expected);
}

TEST(Stats, MostProductiveHourIsTheLocalHourOfTheStart)
{
    // A session past midnight counts wholly toward the hour it started in.
    const QList<FocusSession> late{session(at(day, QTime(23, 50)), 3000),
                                   session(at(day.addDays(1), QTime(0, 10)), 1500)};
    EXPECT_EQ(Stats::summary(late, newYork()).mostProductiveHour, 23);
    // The same moments in Kolkata are mid-morning.
    const Calendar kolkata = test::calendar("Asia/Kolkata");
    EXPECT_EQ(Stats::summary(late, kolkata).mostProductiveHour, 9);
    // The hour is not shifted by the day-start hour, and an hour whose sum is 0 still counts.
    EXPECT_EQ(Stats::summary({session(at(day, QTime(2, 0)), 0)}, newYork()).mostProductiveHour, 2);
    // Of equal hours, the earliest.
    const QList<FocusSession> tie{session(at(day, QTime(15, 0)), 600),
                                  session(at(day, QTime(8, 0)), 600)};
    EXPECT_EQ(Stats::summary(tie, newYork()).mostProductiveHour, 8);
}

TEST(Stats, TotalsOfOutOfRangeSecondsSaturate)
{
    const double inf = std::numeric_limits<double>::infinity();
    const qint64 most = std::numeric_limits<qint64>::max();
    const qint64 least = std::numeric_limits<qint64>::min();
    const struct {
        QList<double> seconds;
        qint64 total;
        qint64 average;
        qint64 minutesOfTheDay;
    } cases[] = {
        {{1e300}, most, most, most},
        {{-1e300}, least, least, least},
        {{inf, 600}, most, most, most},
        // Opposite infinities sum to NaN, which counts as nothing.
        {{inf, -inf}, 0, 0, 0},
        {{std::nan(""), 600}, 0, 0, 0},
        // A hand-edited negative length is cut toward zero.
        {{-90}, -1, -1, -1},
    };
    for (const auto& c : cases) {
        QList<FocusSession> sessions;
        for (const double s : c.seconds) {
            sessions.append(session(at(day, QTime(10, 0)), 0));
            sessions.last().actualSeconds = s;
        }
        const Stats::Summary summary = Stats::summary(sessions, newYork());
        EXPECT_EQ(summary.totalFocusMinutes, c.total) << c.seconds.first();
        EXPECT_EQ(summary.averageSessionMinutes, c.average) << c.seconds.first();
        EXPECT_EQ(summary.mostProductiveHour, 10) << c.seconds.first();
        const auto minutes = Stats::focusMinutesByDay(sessions, 4, newYork());
        EXPECT_EQ(minutes.at(DayKey(2025, 3, 14)), c.minutesOfTheDay) << c.seconds.first();
    }
    // A NaN hour never beats a real one.
    QList<FocusSession> sessions{session(at(day, QTime(7, 0)), 0),
                                 session(at(day, QTime(8, 0)), 60)};
    sessions[0].actualSeconds = std::nan("");
    EXPECT_EQ(Stats::summary(sessions, newYork()).mostProductiveHour, 8);
}

TEST(Stats, HeatLevelAgainstTheGoal)
{
    const struct {
        qint64 minutes;
        qint64 goal;
        int level;
    } cases[] = {
        {0, 50, 0},
        {24, 50, 1},
        {25, 50, 2},
        {49, 50, 2},
        {50, 50, 3},
        {99, 50, 3},
        {100, 50, 4},
        {-5, 50, 0},
        // A goal under 1 counts as 1.
        {1, 0, 3},
        {2, 0, 4},
        {1, -10, 3},
        {0, 0, 0},
        {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(), 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Stats::heatLevel(c.minutes, c.goal), c.level) << c.minutes << " / " << c.goal;
    }
}

TEST(Stats, AppTotalsPerAppLargestFirst)
{
    const QDateTime since = at(day, QTime(0, 0));
    const QList<FocusSession> sessions{
        withApps(session(at(day, QTime(9, 0)), 1500), {{"com.editor", "Editor", 600},
                                                       {AppUsage::away, "Away", 5000},
                                                       {"zed", "zed", 100},
                                                       {"site:news.example", "news.example", 300}}),
        // The same id under another name adds to the first name's total.
        withApps(session(at(day, QTime(10, 0)), 1500),
                 {{"com.editor", "Editor Pro", 300}, {"Zed", "Zed", 100}}),
        // No list, a break and a session before `since` add nothing.
        session(at(day, QTime(11, 0)), 1500),
        withApps(session(at(day, QTime(12, 0)), 300, Phase::shortBreak),
                 {{"com.editor", "Editor", 9000}}),
        withApps(session(since.addSecs(-1), 1500), {{"com.editor", "Editor", 9000}}),
        // A session starting exactly at `since` counts; an interrupted one too.
        withApps(session(since, 1500, Phase::focus, false), {{"com.mail", "Mail", 300}}),
    };
    const QList<AppUsage> totals = Stats::appTotals(sessions, since);
    // Equal seconds are in name order by code point: upper case before lower case.
    EXPECT_EQ(ids(totals),
              (QStringList{"com.editor", "com.mail", "site:news.example", "Zed", "zed"}));
    EXPECT_EQ(totals[0], (AppUsage{"com.editor", "Editor", 900}));
    EXPECT_EQ(totals[3].seconds, 100);

    // With no `since`, every focus session counts.
    EXPECT_EQ(Stats::appTotals(sessions, QDateTime()).first().seconds, 9900);
}

TEST(Stats, AppTotalsTreatCanonicallyEqualTextsAsEqual)
{
    const QString composed = QStringLiteral("caf\u00e9");
    const QString decomposed = QStringLiteral("cafe\u0301");
    const QList<FocusSession> sessions{
        withApps(session(at(day, QTime(9, 0)), 1500),
                 {{composed, "B " + composed, 100}, {"other", "B " + decomposed, 100}}),
        withApps(session(at(day, QTime(10, 0)), 1500),
                 {{decomposed, "ignored", 100}, {"first", "A", 100}}),
    };
    const QList<AppUsage> totals = Stats::appTotals(sessions, QDateTime());
    ASSERT_EQ(totals.size(), 3);
    EXPECT_EQ(totals[0].bundleID, composed);
    EXPECT_EQ(totals[0].seconds, 200);
    EXPECT_EQ(totals[1].bundleID, QStringLiteral("first"));
    // Canonically equal names tie; a NaN total sorts last instead of breaking the order.
    EXPECT_EQ(totals[2].bundleID, QStringLiteral("other"));

    QList<FocusSession> withNaN = sessions;
    QList<AppUsage> apps = withNaN[1].apps->toList();
    apps[1].seconds = std::nan("");
    withNaN[1].apps = apps;
    EXPECT_EQ(ids(Stats::appTotals(withNaN, QDateTime())),
              (QStringList{composed, "other", "first"}));
}

TEST(Stats, AverageFocusScoreScoresTheAppTotalsSince)
{
    const QDateTime since = at(day, QTime(0, 0));
    const QList<FocusSession> sessions{
        withApps(session(at(day, QTime(9, 0)), 1500),
                 {{"com.editor", "Editor", 600}, {"com.chat", "Chat", 200}}),
        withApps(session(at(day, QTime(10, 0)), 1500),
                 {{"com.chat", "Chat", 200}, {AppUsage::away, "Away", 900}}),
        // Before `since`: not scored.
        withApps(session(since.addSecs(-60), 1500), {{"com.chat", "Chat", 5000}}),
    };
    const QSet<QString> distracting{QStringLiteral("com.chat")};
    const auto score = Stats::averageFocusScore(sessions, distracting, since);
    ASSERT_TRUE(score);
    EXPECT_DOUBLE_EQ(*score, 1.0 - 400.0 / 1000.0);
    EXPECT_FALSE(Stats::averageFocusScore({}, distracting, since));
}
