#include "ui/progress/ProgressTab.h"

#include "../ApplicationScheme.h"
#include "app/AppModelHarness.h"
#include "ui/look/HeatmapView.h"
#include "ui/look/PopoverBackdrop.h"
#include "ui/look/RollingText.h"
#include "ui/progress/GoalRing.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>

#include <cmath>

using namespace pendril;
using test::ModelHarness;

namespace {

// A model whose clock stands at 14 March 2026, 14:00 UTC, with `minutesToday` of focus today
// and the days before as given (minutes per day, yesterday first).
struct TabFixture {
    ModelHarness h;
    AppModel* model = nullptr;

    explicit TabFixture(qint64 minutesToday = 0, QList<qint64> before = {})
    {
        QList<FocusSession> sessions;
        const QDateTime now = h.now;
        if (minutesToday > 0) {
            sessions << test::focusSession(now.addSecs(-60), double(minutesToday) * 60);
        }
        for (qsizetype i = 0; i < before.size(); ++i) {
            if (before[i] > 0) {
                sessions << test::focusSession(now.addDays(-(i + 1)), double(before[i]) * 60);
            }
        }
        h.putSessions(sessions);
        model = &h.start();
    }

    ProgressTab makeTab()
    {
        return ProgressTab(*model, [this] { return h.now; });
    }
};

QStringList texts(const ProgressTab& tab)
{
    QStringList out;
    for (QWidget* stat : tab.metaStats()) {
        out << stat->accessibleName();
    }
    return out;
}

// The contrast ratio of two opaque colours, as the accessibility guidelines measure it.
double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double high = std::max(luminance(a), luminance(b));
    const double low = std::min(luminance(a), luminance(b));
    return (high + 0.05) / (low + 0.05);
}

} // namespace

TEST(ProgressTab, TheStreaksWordsReadWhateverTheLinesLevel)
{
    // The words sit one level below a primary line and stay readable beside a secondary one:
    // 4.5:1 at least against the popover's own background, in both schemes.
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const test::ApplicationScheme applied(scheme);
        const QColor background =
            Theme::over(PopoverBackdrop::tint(scheme), Theme::color(Theme::Role::surface, scheme));
        for (const qint64 minutesToday : {0, 60}) {
            SCOPED_TRACE(minutesToday == 0 ? "goal not met today" : "goal met today");
            TabFixture f(minutesToday);
            ProgressTab tab = f.makeTab();
            tab.refresh();
            const QLabel* words = nullptr;
            for (const QLabel* label : tab.streakLine()->findChildren<QLabel*>()) {
                words = label->text() == QStringLiteral("day streak") ? label : words;
            }
            ASSERT_NE(words, nullptr);
            const QColor ink =
                Theme::over(words->palette().color(QPalette::WindowText), background);
            EXPECT_GE(contrast(ink, background), 4.5)
                << (scheme == ColorScheme::dark ? "dark" : "light");
        }
    }
}

TEST(ProgressTab, MilestoneBestFreezeAndScoreTexts)
{
    const struct {
        qint64 streak;
        const char* text;
    } milestones[] = {
        {0, "7 days to your 7-day milestone"},
        {6, "1 day to your 7-day milestone"},
        {7, "7-day milestone reached"},
        {8, "22 days to your 30-day milestone"},
        {29, "1 day to your 30-day milestone"},
        {30, "30-day milestone reached"},
        {99, "1 day to your 100-day milestone"},
        {100, "100-day milestone reached"},
        {364, "1 day to your 365-day milestone"},
        {365, "365-day milestone reached"},
        {366, "Over a year of focus. Legendary."},
        {5000, "Over a year of focus. Legendary."},
    };
    for (const auto& m : milestones) {
        EXPECT_EQ(ProgressTab::milestoneText(m.streak), m.text) << m.streak;
    }
    EXPECT_EQ(ProgressTab::bestText(12), "12 best");
    EXPECT_EQ(ProgressTab::bestText(1234), "1234 best") << "no grouping";
    EXPECT_EQ(ProgressTab::freezesText(0), "0 freezes");
    EXPECT_EQ(ProgressTab::freezesText(1), "1 freeze");
    EXPECT_EQ(ProgressTab::freezesText(2), "2 freezes");
    const struct {
        double score;
        const char* text;
    } scores[] = {{0.125, "13% focused"}, {0.995, "100% focused"}, {0.004, "0% focused"},
                  {0.874, "87% focused"}, {1.0, "100% focused"},   {0.0, "0% focused"}};
    for (const auto& s : scores) {
        EXPECT_EQ(ProgressTab::scoreText(s.score), s.text) << s.score;
    }
}

TEST(ProgressTab, StreakLineStatsRingAndHeatmapFollowTheModel)
{
    // Three earlier days met the 50-minute goal; today not yet.
    TabFixture f(20, {60, 55, 50});
    f.model->settings().setFocusGuardMode(FocusGuardMode::off);
    ProgressTab tab = f.makeTab();
    tab.refresh();
    EXPECT_EQ(tab.streakNumber()->text(), "3");
    EXPECT_EQ(tab.streakNumber()->role(), Theme::Role::secondary);
    EXPECT_EQ(tab.streakLine()->toolTip(), "4 days to your 7-day milestone");
    // Without a score only the best streak and the freezes show.
    EXPECT_EQ(texts(tab), (QStringList{"3 best", "0 freezes"}));
    EXPECT_EQ(tab.metaStats()[1]->toolTip(), ProgressTab::freezesTooltip);
    EXPECT_EQ(tab.goalRing()->minutes(), 20);
    EXPECT_EQ(tab.goalRing()->goal(), 50);

    const HeatmapView::Fields& heat = tab.heatmap()->fields();
    EXPECT_EQ(heat.weeks, 18);
    EXPECT_EQ(heat.cell, 12);
    EXPECT_EQ(heat.gap, 4);
    EXPECT_EQ(heat.width, 316);
    EXPECT_EQ(heat.labelHeight, 13);
    EXPECT_EQ(heat.labelSpacing, 5);
    EXPECT_EQ(heat.goal, 50);
    EXPECT_EQ(heat.today, DayKey(f.h.now, 4, Calendar::system()));
    EXPECT_EQ(heat.minutesByDay.at(heat.today), 20);
    EXPECT_EQ(heat.minutesByDay.size(), 4U);

    // Reaching the goal today: the line turns primary and counts today.
    FocusSession more = test::focusSession(f.h.now.addSecs(-30), 40 * 60);
    QList<FocusSession> sessions = f.model->sessions();
    sessions << more;
    f.model->setSessions(sessions);
    QCoreApplication::processEvents();
    EXPECT_EQ(tab.streakNumber()->text(), "4");
    EXPECT_EQ(tab.streakNumber()->role(), Theme::Role::primary);
    EXPECT_EQ(tab.goalRing()->minutes(), 60);

    // A focus guard with a distraction listed gives today a score.
    f.model->settings().setDistractingApps({QStringLiteral("org.games")});
    f.model->settings().setFocusGuardMode(FocusGuardMode::track);
    QCoreApplication::processEvents();
    // Today's sessions carry no app usage, so there is no score yet.
    EXPECT_EQ(texts(tab).size(), 2);
}

TEST(ProgressTab, ComputesOnInputsAndOpeningNeverOnTicks)
{
    TabFixture f(10);
    ProgressTab tab = f.makeTab();
    const int afterStart = tab.computations();
    f.model->engine().toggle();
    QCoreApplication::processEvents();
    const int running = tab.computations();
    for (int second = 0; second < 60; ++second) {
        f.h.now = f.h.now.addSecs(1);
        f.model->engine().tick();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(tab.computations(), running);
    // Several inputs changing together compute once.
    f.model->settings().setDailyGoalMinutes(30);
    f.model->settings().setDayStartHour(5);
    QCoreApplication::processEvents();
    EXPECT_EQ(tab.computations(), running + 1);
    EXPECT_EQ(tab.goalRing()->goal(), 30);
    tab.refresh();
    EXPECT_EQ(tab.computations(), running + 2);
    EXPECT_GE(running, afterStart);

    // Opening the popover shows the tab again: a new day shows then.
    tab.show();
    QCoreApplication::processEvents();
    const int shown = tab.computations();
    tab.hide();
    f.h.now = f.h.now.addDays(1);
    tab.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(tab.computations(), shown + 1);
    EXPECT_EQ(tab.heatmap()->fields().today, DayKey(f.h.now, 5, Calendar::system()));
}

TEST(ProgressTab, FreezesAndScoreStatistics)
{
    // A week met before today earns a freeze.
    TabFixture f(0, {50, 50, 50, 50, 50, 50, 50});
    ProgressTab tab = f.makeTab();
    EXPECT_EQ(texts(tab), (QStringList{"7 best", "1 freeze"}));
    // Switched off, the statistic stays and reads 0, with its tooltip.
    f.model->settings().setStreakFreezesEnabled(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(texts(tab), (QStringList{"7 best", "0 freezes"}));
    EXPECT_EQ(tab.metaStats()[1]->toolTip(), ProgressTab::freezesTooltip);

    // A session today in Mail and a listed game: the score shows third, with its tooltip.
    FocusSession today = test::focusSession(f.h.now.addSecs(-60), 2000);
    today.apps = {AppUsage{QStringLiteral("org.mail"), QStringLiteral("Mail"), 1500},
                  AppUsage{QStringLiteral("org.games"), QStringLiteral("Games"), 500}};
    f.model->setSessions({today});
    f.model->settings().setDistractingApps({QStringLiteral("org.games")});
    QCoreApplication::processEvents();
    ASSERT_EQ(texts(tab).size(), 3);
    EXPECT_EQ(texts(tab)[2], "75% focused");
    EXPECT_EQ(tab.metaStats()[2]->toolTip(), ProgressTab::scoreTooltip);
    // The focus guard off: no score.
    f.model->settings().setFocusGuardMode(FocusGuardMode::off);
    QCoreApplication::processEvents();
    EXPECT_EQ(texts(tab).size(), 2);
}
