/*
 * Tests StatsViewState::of. It turns focus sessions, the current time, a calendar, a locale and a
 * day-start hour into the view's figures, its minutes per day, fourteen days of chart data and the
 * heat-map caption. Every input here uses the America/New_York calendar, US English and a day
 * starting at 04:00. Times are written as New York wall-clock times in 2025 and converted to UTC,
 * so the day boundaries depend on that zone. The default current time is 20 March at 15:00 local.
 */
#include "ui/stats/StatsViewState.h"

#include "support/TestZones.h"
#include "ui/stats/StatsTexts.h"

#include <gtest/gtest.h>

#include <limits>

namespace pendril {
namespace {

const Calendar newYork = test::calendar("America/New_York");
const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);

QDateTime local(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, minute), newYork.timeZone()).toUTC();
}

// Planned and actual seconds both equal the length given. The end is the start plus the whole
// seconds.
FocusSession focus(const QDateTime& start, double seconds, bool completed = true)
{
    FocusSession session;
    session.id = QUuid::createUuid();
    session.start = start;
    session.end = start.addSecs(qint64(seconds));
    session.plannedSeconds = seconds;
    session.actualSeconds = seconds;
    session.completed = completed;
    return session;
}

StatsInputs inputs(QList<FocusSession> sessions, QDateTime now = local(3, 20, 15))
{
    StatsInputs in;
    in.sessions = std::move(sessions);
    in.now = now;
    in.calendar = newYork;
    in.locale = usEnglish;
    in.dayStartHour = 4;
    return in;
}

// Collects the figure values in display order.
QStringList values(const StatsViewState& state)
{
    QStringList result;
    for (const auto& figure : state.figures) {
        result << figure.value;
    }
    return result;
}

TEST(StatsView, CellsFitFiftyThreeWeeksInTheContentWidth)
{
    const struct {
        double width;
        int cell;
    } cases[] = {
        {573, 7},   {530, 7},  {660, 9},
        {700, 10},  {800, 12}, {900, 13},
        {1000, 13}, {0, 7},    {std::numeric_limits<double>::quiet_NaN(), 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StatsViewState::cellSize(c.width), c.cell) << c.width;
    }
}

TEST(StatsView, AnEmptyHistoryShowsZerosAndADash)
{
    const auto state = StatsViewState::of(inputs({}));

    // The six figures are day streak, longest streak, total focus, sessions completed, average
    // session and most focused hour. Without sessions, the hour shows a dash.
    EXPECT_EQ(values(state), (QStringList{"0", "0", "0m", "0", "0m", "–"}));
    QStringList symbols;
    QStringList labels;
    for (const auto& figure : state.figures) {
        symbols << figure.symbol;
        labels << figure.label;
    }
    EXPECT_EQ(symbols, (QStringList{"flame.fill", "trophy", "clock", "checkmark.circle", "timer",
                                    "sun.max"}));
    EXPECT_EQ(labels, (QStringList{"day streak", "longest streak", "total focus",
                                   "sessions completed", "average session", "most focused hour"}));
    EXPECT_TRUE(state.minutesByDay.empty());
    EXPECT_EQ(state.chartMinutes, QList<qint64>(14, 0));
    EXPECT_EQ(state.chartDays.size(), 14);
}

TEST(StatsView, TotalsReadAsDurationsAndTheAverageStaysInMinutes)
{
    const struct {
        QList<double> seconds;
        const char* total;
        const char* average;
    } cases[] = {
        {{7500}, "2h 5m", "125m"}, {{3600, 3600}, "2h", "60m"},           {{3540}, "59m", "59m"},
        {{5400}, "1h 30m", "90m"}, {{5400, 5400, 5400}, "4h 30m", "90m"},
    };
    for (const auto& c : cases) {
        QList<FocusSession> sessions;
        for (qsizetype index = 0; index < c.seconds.size(); ++index) {
            // Each session starts at 09:00 on its own day from 10 March on.
            sessions << focus(local(3, 10 + int(index), 9), c.seconds[index]);
        }
        const auto state = StatsViewState::of(inputs(sessions));
        EXPECT_EQ(state.figures[2].value, QString::fromUtf8(c.total)) << c.total;
        EXPECT_EQ(state.figures[4].value, QString::fromUtf8(c.average)) << c.total;
        EXPECT_EQ(state.figures[3].value, QString::number(c.seconds.size())) << c.total;
    }
}

TEST(StatsView, TheMostFocusedHourIsTheLocalesHourAlone)
{
    const struct {
        int hour;
        QLocale locale;
        const char* text;
    } cases[] = {
        {0, usEnglish, "12 AM"},
        {15, usEnglish, "3 PM"},
        {9, usEnglish, "9 AM"},
        {15, QLocale(QLocale::German, QLocale::Germany), "15"},
    };
    for (const auto& c : cases) {
        StatsInputs in = inputs({focus(local(3, 12, c.hour, 10), 1500)});
        in.locale = c.locale;
        EXPECT_EQ(StatsViewState::of(in).figures[5].value, QString::fromUtf8(c.text)) << c.hour;
    }
}

TEST(StatsView, SmallHoursCountTowardTheDayBeforeTheDayStart)
{
    // The session starts at 02:00 on 20 March, before the 04:00 day start, so its 30 minutes count
    // toward the 19th.
    const QList<FocusSession> sessions{focus(local(3, 20, 2), 1800)};
    const struct {
        const char* what;
        QDateTime now;
        DayKey lastDay;
        qint64 lastMinutes;
    } cases[] = {
        {"at 03:00 the 19th is still today", local(3, 20, 3), DayKey(2025, 3, 19), 30},
        {"from 04:00 the 20th begins", local(3, 20, 4), DayKey(2025, 3, 20), 0},
    };
    for (const auto& c : cases) {
        const auto state = StatsViewState::of(inputs(sessions, c.now));
        EXPECT_EQ(state.minutesByDay, (std::map<DayKey, qint64>{{DayKey(2025, 3, 19), 30}}))
            << c.what;
        EXPECT_EQ(state.today, c.lastDay) << c.what;
        EXPECT_EQ(state.chartDays.last(), c.lastDay) << c.what;
        EXPECT_EQ(state.chartDays.first(), c.lastDay.adding(-13)) << c.what;
        EXPECT_EQ(state.chartMinutes.last(), c.lastMinutes) << c.what;
    }
}

TEST(StatsView, TheGoalShapesTheCaptionAndTheStreak)
{
    // 50 minutes on each of the last three days, today included.
    const QList<FocusSession> sessions{focus(local(3, 18, 9), 3000), focus(local(3, 19, 9), 3000),
                                       focus(local(3, 20, 9), 3000)};
    StatsInputs in = inputs(sessions);

    auto state = StatsViewState::of(in);
    EXPECT_EQ(
        state.heatmapCaption,
        QStringLiteral("Each square is one day, shaded by focus time relative to your 50m goal."));
    EXPECT_EQ(state.figures[0].value, QStringLiteral("3"));
    EXPECT_EQ(state.figures[1].value, QStringLiteral("3"));

    // With a 90-minute goal no day qualifies, so the current streak drops to 0 and the caption
    // reads 1h 30m.
    in.goalMinutes = 90;
    state = StatsViewState::of(in);
    EXPECT_TRUE(state.heatmapCaption.endsWith(QStringLiteral("your 1h 30m goal.")));
    EXPECT_EQ(state.goal, 90);
    EXPECT_EQ(state.figures[0].value, QStringLiteral("0"));
}

TEST(StatsView, WhereFocusWentSharesTheFourteenDays)
{
    FocusSession session = focus(local(3, 19, 9), 1500);
    // Chat takes 300 s and the editor 900 s; with chat marked as distracting, 900 of 1200 seconds
    // is 75%.
    session.apps = QList<AppUsage>{{QStringLiteral("chat"), QStringLiteral("Chat"), 300},
                                   {QStringLiteral("editor"), QStringLiteral("Editor"), 900}};
    StatsInputs in = inputs({session});
    in.distracting = {QStringLiteral("chat")};

    const auto state = StatsViewState::of(in);

    // The section starts at the first chart day's 04:00 in New York, so it covers the same
    // fourteen days as the chart.
    EXPECT_EQ(state.whereFocusWent.start, state.chartDays.first().start(4, newYork));
    EXPECT_EQ(state.whereFocusWent.rows.size(), 2);
    EXPECT_EQ(state.whereFocusWent.score, QStringLiteral("75% outside distractions"));
}

} // namespace
} // namespace pendril
