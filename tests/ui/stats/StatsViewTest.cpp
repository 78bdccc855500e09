/*
 * Tests the StatsView widget over a live AppModel from ModelHarness. It checks that the figures,
 * chart, heat map and where-focus-went section come from the model, and that they change when the
 * model announces changes. PaneFixture stores the sessions before starting the model, then builds
 * the pane with a clock that reads the harness's now, the system calendar and US English.
 * processEvents after each model change lets pending updates reach the pane before it is checked.
 */
#include "ui/stats/StatsView.h"

#include "app/AppModelHarness.h"
#include "ui/look/HeatmapView.h"
#include "ui/look/StatBlock.h"
#include "ui/stats/DailyFocusChart.h"
#include "ui/stats/StatsTexts.h"
#include "ui/stats/WhereFocusWent.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScrollBar>

namespace pendril {
namespace {

using test::ModelHarness;

const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);

// A model at 14 March 2026, 14:00 UTC, with the sessions given.
struct PaneFixture {
    ModelHarness h;
    // Null until the harness starts; set in the constructor.
    AppModel* model = nullptr;

    explicit PaneFixture(const QList<FocusSession>& sessions = {})
    {
        h.putSessions(sessions);
        model = &h.start();
    }

    std::unique_ptr<StatsView> makePane()
    {
        // The clock reads h.now on every call, so a test can move time just by changing h.now.
        return std::make_unique<StatsView>(
            *model, [this] { return h.now; }, Calendar::system(), usEnglish);
    }
};

FocusSession withApps(FocusSession session, QList<AppUsage> apps)
{
    session.apps = std::move(apps);
    return session;
}

QStringList figureValues(const StatsView& pane)
{
    QStringList values;
    for (const StatBlock* block : pane.figures()) {
        values << block->value();
    }
    return values;
}

TEST(StatsView, ThePaneShowsTheModelsFiguresAndFollowsItsChanges)
{
    // The session of 7500 s started an hour before the model's time, so today holds 125 minutes.
    PaneFixture fixture({test::focusSession(test::modelT0.addSecs(-3600), 7500)});
    const auto pane = fixture.makePane();

    EXPECT_EQ(figureValues(*pane),
              (QStringList{"1", "1", "2h 5m", "1", "125m", pane->state().figures[5].value}));
    EXPECT_EQ(pane->chart().chartLayout().bars.last().minutes, 125);

    QList<FocusSession> more = fixture.model->sessions();
    // A further 600 s brings today to 135 minutes, shown as "2h 15m".
    more << test::focusSession(test::modelT0.addSecs(-600), 600);
    fixture.model->setSessions(more);
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->figures()[2]->value(), QStringLiteral("2h 15m"));
    EXPECT_EQ(pane->chart().chartLayout().bars.last().minutes, 135);

    // No day reaches a 600-minute goal, so the streak falls to 0 and the chart's scale rises to
    // 600.
    fixture.model->settings().setDailyGoalMinutes(600);
    QCoreApplication::processEvents();
    EXPECT_TRUE(pane->state().heatmapCaption.endsWith(QStringLiteral("your 10h goal.")));
    EXPECT_EQ(pane->chart().chartLayout().scaleMax, 600);
    EXPECT_EQ(pane->heatmap().fields().goal, 600);
    EXPECT_EQ(pane->figures()[0]->value(), QStringLiteral("0"));
}

TEST(StatsView, WhereFocusWentFollowsTheGuardAndTheLists)
{
    PaneFixture fixture({withApps(test::focusSession(test::modelT0.addSecs(-3600)),
                                  {{QStringLiteral("chat"), QStringLiteral("Chat"), 300},
                                   {QStringLiteral("editor"), QStringLiteral("Editor"), 900}})});
    const auto pane = fixture.makePane();
    EXPECT_FALSE(pane->whereFocusWent().isHidden());
    // With no distracting apps listed, there is no score.
    EXPECT_EQ(pane->whereFocusWent().state().score, std::nullopt);

    fixture.model->settings().setDistractingApps({QStringLiteral("chat")});
    QCoreApplication::processEvents();
    // Chat's 300 s out of 1200 s are distracting, which leaves 75% outside distractions.
    EXPECT_EQ(pane->whereFocusWent().state().score, QStringLiteral("75% outside distractions"));

    fixture.model->settings().setFocusGuardMode(FocusGuardMode::off);
    // Both the guard and the sessions change before the check, so this alone does not show which
    // change hides the section.
    fixture.model->setSessions({});
    QCoreApplication::processEvents();
    EXPECT_TRUE(pane->whereFocusWent().isHidden());
}

TEST(StatsView, TheHeatMapsCellsFollowTheWidthButNotTheScrollBar)
{
    PaneFixture fixture;
    const auto pane = fixture.makePane();
    pane->resize(800, 2000);
    pane->show();
    QCoreApplication::processEvents();
    const bool tallHasBar = pane->verticalScrollBar()->isVisible();
    const double tallWidth = pane->contentWidth();
    const double tallCell = pane->heatmap().fields().cell;

    pane->resize(800, 300);
    QCoreApplication::processEvents();
    // The two heights differ in whether the scroll bar shows, yet content width and cell size stay
    // the same, so the bar does not change the width the cells are fitted to.
    EXPECT_NE(pane->verticalScrollBar()->isVisible(), tallHasBar);
    EXPECT_EQ(pane->contentWidth(), tallWidth);
    EXPECT_EQ(pane->heatmap().fields().cell, tallCell);
    EXPECT_EQ(pane->heatmap().fields().width, tallWidth);
    EXPECT_EQ(tallCell, StatsViewState::cellSize(tallWidth));

    pane->resize(1200, 300);
    QCoreApplication::processEvents();
    // At 1200 px, cells are held at 13 px and all 53 weeks are laid out.
    EXPECT_EQ(pane->heatmap().fields().cell, 13);
    EXPECT_EQ(pane->heatmap().fields().weeks, 53);
}

TEST(StatsView, TheHeatMapKeepsTodaysWeekInAPaneThatNeedsTheBarFromTheStart)
{
    // Laid out before it is shown, as in the window: the bar is not visible yet, but will be.
    PaneFixture fixture;
    const auto pane = fixture.makePane();
    // Resized before it is shown, as the window does, so the scroll bar is needed but not yet
    // visible during the first layout.
    pane->resize(800, 300);
    pane->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(pane->verticalScrollBar()->isVisible());
    // The heat map gets at least its preferred width, so the week with today is not cut off.
    EXPECT_GE(pane->heatmap().width(), pane->heatmap().sizeHint().width());
}

TEST(StatsView, AMovingClockAloneChangesNothingUntilTheModelAnnouncesANewDay)
{
    PaneFixture fixture({test::focusSession(test::modelT0.addSecs(-3600), 3000)});
    const auto pane = fixture.makePane();
    const DayKey today = pane->state().today;

    // Moving the clock a day forward without a model signal must leave the state as it was.
    fixture.h.now = fixture.h.now.addDays(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->state().today, today);

    // streakChanged makes the pane rebuild, so today moves one day and its bar is 0, as the new
    // day has no sessions.
    emit fixture.model->streakChanged();
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->state().today, today.adding(1));
    EXPECT_EQ(pane->chart().chartLayout().bars.last().minutes, 0);
}

} // namespace
} // namespace pendril
