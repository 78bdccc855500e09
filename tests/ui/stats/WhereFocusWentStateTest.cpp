/*
 * Checks how WhereFocusWentState::of turns recorded focus sessions into the stats section's state:
 * whether it shows, which days count, which apps are listed and in what order, and the share of
 * time outside distractions. The helpers build sessions at New York wall-clock times converted to
 * UTC, each one a finished 1500-second focus block. inputs() fixes the current time, the calendar
 * and a 04:00 day start, so each test changes only what it checks. The static formatters
 * scoreText, timeText and barWidth are checked on their own with edge values such as NaN,
 * negatives and overflowing fractions.
 */
#include "ui/stats/WhereFocusWentState.h"

#include "support/TestZones.h"
#include "ui/stats/StatsTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pendril {
namespace {

// Every local time in these tests is read in this zone, so the day start and the window edges fall
// on New York wall-clock hours, whatever zone the test machine runs in.
const Calendar newYork = test::calendar("America/New_York");

// Builds a wall-clock time in 2025 and converts it to UTC, so that state.start and session starts
// compare as the same instants.
QDateTime local(int month, int day, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, minute, second), newYork.timeZone())
        .toUTC();
}

// An empty display name falls back to the id, so tests that care only about ids can leave names
// out; names() reads these display names.
AppUsage usage(const QString& id, double seconds, const QString& name = {})
{
    return {id, name.isEmpty() ? id : name, seconds};
}

// Each session lasts 1500 seconds from start to end, so only its start and app list vary. The
// seconds credited to the apps are separate from those 1500 and are what the state adds up: the
// score test below totals 2,200 of them.
FocusSession focus(const QDateTime& start, QList<AppUsage> apps, Phase phase = Phase::focus)
{
    FocusSession session;
    session.id = QUuid::createUuid();
    session.start = start;
    session.end = start.addSecs(1500);
    session.phase = phase;
    session.plannedSeconds = 1500;
    session.actualSeconds = 1500;
    session.completed = true;
    session.apps = std::move(apps);
    return session;
}

// Thursday 20 March 2025, 15:00 in New York, the day starting at 4: the window opens on
// Thursday 6 March at 04:00.
WhereFocusWentInputs inputs(QList<FocusSession> sessions)
{
    WhereFocusWentInputs in;
    in.sessions = std::move(sessions);
    in.now = local(3, 20, 15);
    in.calendar = newYork;
    in.dayStartHour = 4;
    return in;
}

QStringList names(const WhereFocusWentState& state)
{
    QStringList result;
    for (const auto& row : state.rows) {
        result << row.app.name;
    }
    return result;
}

// The section hides only when the focus guard is off and no usage other than time away falls in
// the window; with the guard on it shows even when empty. The old session starts on 1 March,
// before the window, so in the last case it adds no row.
TEST(WhereFocusWent, ShowsUnlessTheGuardIsOffAndNothingWasRecorded)
{
    const FocusSession recent = focus(local(3, 19, 10), {usage("editor", 600)});
    const FocusSession old = focus(local(3, 1, 10), {usage("editor", 600)});
    const FocusSession onlyAway = focus(local(3, 19, 10), {usage(AppUsage::away, 600)});
    const struct {
        const char* what;
        bool guardOff;
        QList<FocusSession> sessions;
        bool visible;
        qsizetype rows;
    } cases[] = {
        {"off, nothing recorded", true, {}, false, 0},
        {"off, only before the window", true, {old}, false, 0},
        {"off, only time away", true, {onlyAway}, false, 0},
        {"off, entries recorded while it was on", true, {recent}, true, 1},
        {"on, nothing recorded", false, {}, true, 0},
        {"on, entries", false, {recent, old}, true, 1},
    };
    for (const auto& c : cases) {
        WhereFocusWentInputs in = inputs(c.sessions);
        in.focusGuardOff = c.guardOff;
        const auto state = WhereFocusWentState::of(in);
        EXPECT_EQ(state.visible, c.visible) << c.what;
        EXPECT_EQ(state.rows.size(), c.rows) << c.what;
    }
}

// With nothing in the window the note becomes the nothingRecorded hint, and no score is given even
// though a distracting id is listed.
TEST(WhereFocusWent, WithNothingRecordedItShowsTheHintAndNoScore)
{
    WhereFocusWentInputs in = inputs({});
    in.distracting = {QStringLiteral("chat")};

    const auto state = WhereFocusWentState::of(in);

    EXPECT_TRUE(state.visible);
    EXPECT_EQ(state.note, StatsTexts::nothingRecorded);
    EXPECT_EQ(state.score, std::nullopt);

    // A single session at 09:00 today is enough to switch the note to the privacy note.
    in.sessions = {focus(local(3, 20, 9), {usage("editor", 60)})};
    EXPECT_EQ(WhereFocusWentState::of(in).note, StatsTexts::privacyNote);
}

TEST(WhereFocusWent, TheWindowIsTodayAndTheThirteenDaysBeforeFromTheDayStart)
{
    // Worked through: at 15:00 on 20 March the day began at 04:00 that day, and thirteen days
    // before that is 04:00 on 7 March. At 02:00 the current day is still 19 March, so the window
    // opens at 04:00 on 6 March. At exactly 04:00 the time already counts as 20 March.
    const struct {
        const char* what;
        QDateTime now;
        QDateTime start;
    } cases[] = {
        {"afternoon", local(3, 20, 15), local(3, 7, 4)},
        // Before 04:00 today is still the day before.
        {"small hours", local(3, 20, 2), local(3, 6, 4)},
        {"at the day start", local(3, 20, 4), local(3, 7, 4)},
    };
    // Each case puts one usage exactly at the expected start and another one second earlier. Only
    // the first may be listed, which pins the start as included and anything before it as left
    // out.
    for (const auto& c : cases) {
        WhereFocusWentInputs in = inputs({
            focus(c.start, {usage("first", 120)}),
            focus(c.start.addSecs(-1), {usage("before", 600)}),
        });
        in.now = c.now;
        const auto state = WhereFocusWentState::of(in);
        EXPECT_EQ(state.start, c.start) << c.what;
        EXPECT_EQ(names(state), QStringList{QStringLiteral("first")}) << c.what;
    }
}

// Seven apps from two sessions are merged into one list. The rows are capped at six, ordered by
// seconds from most to least, while the score still counts every app.
TEST(WhereFocusWent, ListsTheSixLargestButScoresThemAll)
{
    WhereFocusWentInputs in = inputs({
        focus(local(3, 18, 9),
              {usage("a", 600, "Alpha"), usage("b", 500, "Bravo"), usage("c", 400, "Charlie")}),
        focus(local(3, 19, 9), {usage("d", 300, "Delta"), usage("e", 200, "Echo"),
                                usage("g", 100, "Golf"), usage("f", 100, "Foxtrot")}),
    });
    in.distracting = {QStringLiteral("g")};

    const auto state = WhereFocusWentState::of(in);

    // Equal seconds go by name: Foxtrot before Golf, which falls off the list.
    EXPECT_EQ(names(state), (QStringList{"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot"}));
    // 100 of 2,200 seconds were distracting: 95.45 %. Over the six rows alone it would be 100 %.
    EXPECT_EQ(state.score, QStringLiteral("95% outside distractions"));
    // Fractions are taken against the largest row, Alpha's 600 seconds, and not against the total,
    // so the first row is 1.0 and Foxtrot's 100 seconds give 100/600.
    EXPECT_DOUBLE_EQ(state.rows[0].fraction, 1.0);
    EXPECT_DOUBLE_EQ(state.rows[5].fraction, 100.0 / 600.0);
}

// Time away is left out even when it is listed as distracting and is by far the largest entry. The
// score is 300 of the 400 remaining seconds, 75 %, and Editor's 300 seconds become the largest
// row, with fraction 1.0.
TEST(WhereFocusWent, TimeAwayIsNeverListedNorScored)
{
    WhereFocusWentInputs in = inputs({
        focus(local(3, 19, 9), {usage(AppUsage::away, 9000, "Away"), usage("chat", 100, "Chat"),
                                usage("editor", 300, "Editor")}),
    });
    in.distracting = {QStringLiteral("chat"), AppUsage::away};

    const auto state = WhereFocusWentState::of(in);

    EXPECT_EQ(names(state), (QStringList{"Editor", "Chat"}));
    EXPECT_EQ(state.score, QStringLiteral("75% outside distractions"));
    EXPECT_DOUBLE_EQ(state.rows[0].fraction, 1.0);
}

// A site matches by the id from AppUsage::siteID, not by its display name. Listing that id tags
// the row, and its 300 of 1,200 seconds give 75 %. Editor's 900 seconds put it in the first row.
TEST(WhereFocusWent, ASiteIsTaggedOnlyWhileItsRuleIsListed)
{
    const QString site = AppUsage::siteID(QStringLiteral("news.example"));
    WhereFocusWentInputs in = inputs({
        focus(local(3, 19, 9),
              {usage(site, 300, QStringLiteral("news.example")), usage("editor", 900, "Editor")}),
    });

    in.distracting = {site};
    auto state = WhereFocusWentState::of(in);
    ASSERT_EQ(state.rows.size(), 2);
    EXPECT_FALSE(state.rows[0].distracting);
    EXPECT_EQ(state.rows[0].tag, QString());
    EXPECT_TRUE(state.rows[1].distracting);
    EXPECT_EQ(state.rows[1].tag, StatsTexts::distraction);
    EXPECT_EQ(state.rows[1].app.name, QStringLiteral("news.example"));
    EXPECT_EQ(state.score, QStringLiteral("75% outside distractions"));

    // The rule left the list, the app with the site's name did not count.
    in.distracting = {QStringLiteral("news.example")};
    state = WhereFocusWentState::of(in);
    EXPECT_FALSE(state.rows[1].distracting);
    EXPECT_EQ(state.score, QStringLiteral("100% outside distractions"));

    // Nothing listed: no tags and no score.
    in.distracting = {};
    state = WhereFocusWentState::of(in);
    EXPECT_FALSE(state.rows[1].distracting);
    EXPECT_EQ(state.score, std::nullopt);
}

// scoreText takes a share from 0 to 1 and writes a whole percent. Halves round up, as 0.125 and
// 0.995 show, so 99.5 % reads as 100 %.
TEST(WhereFocusWent, ScoresRoundHalvesAwayFromZero)
{
    const struct {
        double share;
        const char* text;
    } cases[] = {
        {0.125, "13% outside distractions"}, // 12.5: "%.0f" would give 12
        {0.875, "88% outside distractions"},  {1.0, "100% outside distractions"},
        {0.0, "0% outside distractions"},     {0.994, "99% outside distractions"},
        {0.995, "100% outside distractions"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WhereFocusWentState::scoreText(c.share), QString::fromUtf8(c.text)) << c.share;
    }
}

// timeText drops partial minutes and never shows less than 1m, even for NaN or negative seconds.
// So 119.9 seconds is one minute, 5400 seconds splits into 1h 30m, and a whole hour drops its
// minutes.
TEST(AppUsageRow, TimeIsWholeMinutesAndAtLeastOne)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0.4, "1m"},  {30, "1m"},       {119.9, "1m"},        {3540, "59m"},
        {3600, "1h"}, {5400, "1h 30m"}, {std::nan(""), "1m"}, {-60, "1m"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppUsageRowState::timeText(c.seconds), QString::fromUtf8(c.text)) << c.seconds;
    }
}

// barWidth scales the column by the fraction, capped at 1, and lifts anything under six pixels,
// NaN included, to six. It never goes past the column itself, so a 4-pixel column gives 4 and a
// 0-pixel column gives 0.
TEST(AppUsageRow, BarsFollowTheFractionButNeverShrinkBelowSixPixels)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double fraction;
        double column;
        double width;
    } cases[] = {
        {1.0, 300, 300}, {0.5, 300, 150}, {0.01, 300, 6}, {0.0, 300, 6},
        {nan, 300, 6},   {2.0, 300, 300}, {0.5, 4, 4},    {1.0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(AppUsageRowState::barWidth(c.fraction, c.column), c.width)
            << c.fraction << " of " << c.column;
    }
}

} // namespace
} // namespace pendril
