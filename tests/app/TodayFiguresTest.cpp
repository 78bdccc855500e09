// Today's figures: the streak, today's minutes and focus score, and when they are announced.

#include "AppModelHarness.h"

#include <gtest/gtest.h>

using namespace pendril;
using test::ModelHarness;

TEST(TodayFigures, TodaysValuesFollowTheHistoryTheDayStartAndTheGoal)
{
    ModelHarness h;
    h.now = test::localMoment(QDate(2026, 3, 14), QTime(10, 0));
    h.defaults->setValue(QStringLiteral("dailyGoalMinutes"), qint64(25));
    AppModel& model = h.start();
    EXPECT_EQ(model.todayMinutes(), 0);
    EXPECT_EQ(model.streak().current, 0);

    test::Emissions streak(&model, &AppModel::streakChanged);
    test::Emissions minutes(&model, &AppModel::todayMinutesChanged);
    // Yesterday and today, 25 minutes each; one at 02:00 today counts for yesterday.
    FocusSession early =
        test::focusSession(test::localMoment(QDate(2026, 3, 14), QTime(2, 0)), 600);
    // All three sessions are set in one call, so each figure is announced once. The 02:00 session
    // falls before the day's start and counts for yesterday: 25 + 10 = 35 minutes there and 25
    // today. Both days reach the 25-minute goal, so the streak is 2.
    model.setSessions({test::focusSession(test::localMoment(QDate(2026, 3, 13), QTime(15, 0))),
                       early, test::focusSession(h.now.addSecs(-60))});
    EXPECT_EQ(streak.size(), 1);
    EXPECT_EQ(minutes.size(), 1);
    EXPECT_EQ(model.todayMinutes(), 25);
    EXPECT_EQ(model.streak().current, 2);
    EXPECT_TRUE(model.streak().todayMet);

    // At a 30-minute goal only yesterday's 35 qualifies, so the streak falls to 1. Today's minutes
    // are not announced again, which is why the count below is still 2 after the day-start change.
    model.settings().setDailyGoalMinutes(30);
    EXPECT_EQ(streak.size(), 2);
    EXPECT_EQ(model.streak().current, 1); // yesterday had 35, today only 25
    // Once the day starts at midnight, the 02:00 session moves into today: 25 + 10 = 35 minutes.
    model.settings().setDayStartHour(0);
    EXPECT_EQ(minutes.size(), 2);
    EXPECT_EQ(model.todayMinutes(), 35);
}

TEST(TodayFigures, TodaysFocusScoreNeedsTheGuardAndSomethingDistracting)
{
    ModelHarness h;
    h.now = test::localMoment(QDate(2026, 3, 14), QTime(10, 0));
    AppModel& model = h.start();
    FocusSession session = test::focusSession(h.now.addSecs(-60));
    session.apps = QList<AppUsage>{
        {QStringLiteral("org.editor"), QStringLiteral("Editor"), 900},
        {QStringLiteral("org.chat"), QStringLiteral("Chat"), 300},
    };
    // Per-app seconds alone give no score. It stays empty until at least one app is marked
    // distracting.
    model.setSessions({session});
    EXPECT_EQ(model.todayFocusScore(), std::nullopt);

    test::Emissions score(&model, &AppModel::todayFocusScoreChanged);
    model.settings().setDistractingApps({QStringLiteral("org.chat")});
    EXPECT_EQ(score.size(), 1);
    ASSERT_TRUE(model.todayFocusScore());
    // 900 of the 1200 seconds went to the app that is not distracting, so the score is 900 / 1200
    // = 0.75.
    EXPECT_DOUBLE_EQ(*model.todayFocusScore(), 0.75);
    // Turning the guard off empties the score again, even though the distracting app is still set.
    model.settings().setFocusGuardMode(FocusGuardMode::off);
    EXPECT_EQ(model.todayFocusScore(), std::nullopt);
}
