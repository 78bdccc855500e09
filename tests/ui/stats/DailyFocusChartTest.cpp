/*
 * Tests the layout of the daily focus chart as plain data, then the widget that paints it.
 * layoutOf builds an input of fourteen days ending 14 March 2025, with a fixed caption font and US
 * English by default, so each layout test varies only minutes, goal, size or locale. The layout
 * tests check the rounded scale, where the goal rule and its label sit, bar geometry, tick
 * placement and locale digits. The widget tests render in the light and the dark scheme and sample
 * pixels, and check that new data or a width change recomputes the layout.
 */
#include "ui/stats/DailyFocusChart.h"

#include "ApplicationScheme.h"
#include "WidgetImages.h"
#include "ui/look/Fonts.h"
#include "ui/look/Theme.h"
#include "ui/stats/DailyFocusChartLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pendril {
namespace {

// Offsets -13 through 0 give fourteen days, oldest first and today last, so the labels run from 1
// to 14 March.
QList<DayKey> fortnight(const DayKey& today = DayKey(2025, 3, 14))
{
    QList<DayKey> days;
    for (int offset = -13; offset <= 0; ++offset) {
        days << today.adding(offset);
    }
    return days;
}

DailyFocusChartLayout layoutOf(QList<qint64> minutes, qint64 goal, QSizeF size = {560, 180},
                               QLocale locale = QLocale(QLocale::English, QLocale::UnitedStates))
{
    DailyFocusChartLayout::Input input;
    input.days = fortnight();
    input.minutes = std::move(minutes);
    input.goal = goal;
    input.size = size;
    input.metrics = QFontMetricsF(Fonts::caption2());
    input.locale = locale;
    return DailyFocusChartLayout::of(input);
}

TEST(DailyFocusChartLayout, TheScaleIsANiceRoundTopFromZero)
{
    // Each row gives a top value, the rounded maximum and the tick step. For example, 110 rounds
    // to 125, which splits into five steps of 25, and 51 rounds to 60, in three steps of 20. Zero
    // and negative tops give a scale of 1.
    const struct {
        qint64 top;
        qint64 maximum;
        qint64 step;
    } cases[] = {
        {0, 1, 1},       {1, 1, 1},         {7, 8, 2},      {10, 10, 2},
        {50, 50, 10},    {51, 60, 20},      {110, 125, 25}, {240, 250, 50},
        {600, 600, 200}, {1001, 1250, 250}, {-5, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DailyFocusChartLayout::niceMaximum(c.top), c.maximum) << c.top;
        EXPECT_EQ(DailyFocusChartLayout::niceStep(DailyFocusChartLayout::niceMaximum(c.top)),
                  c.step)
            << c.top;
    }
    // Absurd totals from damaged data still give a scale that holds them.
    const qint64 huge = std::numeric_limits<qint64>::max() - 3;
    EXPECT_GE(DailyFocusChartLayout::niceMaximum(huge), huge);
}

TEST(DailyFocusChartLayout, TheGoalRuleAlwaysLiesInsideTheScale)
{
    const struct {
        const char* what;
        QList<qint64> minutes;
        qint64 goal;
    } cases[] = {
        {"no focus at all", QList<qint64>(14, 0), 50},
        {"a goal above every bar", {10, 20, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 45}, 600},
        {"bars above the goal", {300, 20, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 45}, 50},
    };
    for (const auto& c : cases) {
        // The goal may lie above every bar or below the tallest one; either way the scale must
        // reach it and the rule must stay inside the plot.
        const auto layout = layoutOf(c.minutes, c.goal);
        EXPECT_GE(layout.scaleMax, c.goal) << c.what;
        EXPECT_GE(layout.goalY, layout.plot.top()) << c.what;
        EXPECT_LE(layout.goalY, layout.plot.bottom()) << c.what;
        // Its label sits on top of it, at the plot's trailing end, inside the view.
        EXPECT_NEAR(layout.goalLabelRect.bottom(), layout.goalY - 2, 0.01) << c.what;
        EXPECT_NEAR(layout.goalLabelRect.right(), layout.plot.right(), 0.01) << c.what;
        EXPECT_GE(layout.goalLabelRect.top(), 0) << c.what;
        for (const auto& bar : layout.bars) {
            EXPECT_GE(bar.rect.top(), layout.plot.top()) << c.what;
        }
    }
    // With no focus at all, the scale is exactly the goal, so the rule lies on the plot's top
    // edge.
    const auto empty = layoutOf(QList<qint64>(14, 0), 50);
    EXPECT_EQ(empty.scaleMax, 50);
    EXPECT_NEAR(empty.goalY, empty.plot.top(), 0.01);
}

TEST(DailyFocusChartLayout, BarsStandOnTheBaselineInProportionWithClampedCorners)
{
    // The largest value is 100, so the scale is 100: 50 minutes fill half the plot height and 25
    // fill a quarter.
    const auto layout = layoutOf({100, 50, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 25}, 50);
    ASSERT_EQ(layout.bars.size(), 14);
    ASSERT_EQ(layout.scaleMax, 100);
    const QRectF& plot = layout.plot;

    const auto& full = layout.bars[0];
    EXPECT_NEAR(full.rect.top(), plot.top(), 0.01);
    EXPECT_NEAR(full.rect.bottom(), plot.bottom(), 0.01);
    EXPECT_EQ(full.radius, 5);
    EXPECT_NEAR(layout.bars[1].rect.height(), plot.height() / 2, 0.01);
    EXPECT_NEAR(layout.bars[13].rect.height(), plot.height() / 4, 0.01);

    // No bar and no corners for a day without focus, but its label stays.
    const auto& none = layout.bars[2];
    EXPECT_EQ(none.rect.height(), 0);
    EXPECT_EQ(none.radius, 0);
    EXPECT_EQ(none.label, QStringLiteral("3"));

    // A minute on a 100-minute scale: a short bar whose corners fit its height.
    const auto& sliver = layout.bars[3];
    EXPECT_GT(sliver.rect.height(), 0);
    // The corner radius shrinks below 5 so that it is no more than half the bar's height.
    EXPECT_LT(sliver.radius, 5);
    EXPECT_LE(sliver.radius, sliver.rect.height() / 2);

    // Oldest first, evenly spaced, each centred over its label.
    for (qsizetype index = 1; index < layout.bars.size(); ++index) {
        EXPECT_LT(layout.bars[index - 1].rect.center().x(), layout.bars[index].rect.center().x());
        EXPECT_NEAR(layout.bars[index].rect.center().x(), layout.bars[index].labelRect.center().x(),
                    0.01);
    }
    EXPECT_EQ(layout.bars.first().label, QStringLiteral("1"));
    EXPECT_EQ(layout.bars.last().label, QStringLiteral("14"));
    EXPECT_LE(layout.bars.last().rect.right(), plot.right());
}

TEST(DailyFocusChartLayout, TheAxisSitsOnTheTrailingSideWithItsLabelAbove)
{
    // On a scale of 100, the ticks step by 20, from 0 at the plot's bottom to 100 at its top.
    const auto layout = layoutOf({100, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 25}, 50);
    QStringList ticks;
    for (const auto& tick : layout.ticks) {
        ticks << tick.text;
        // Tick texts sit right of the plot and within the 560 px width, allowing 0.01 for
        // rounding.
        EXPECT_GT(tick.textRect.left(), layout.plot.right());
        EXPECT_LE(tick.textRect.right(), 560.01);
    }
    EXPECT_EQ(ticks, (QStringList{"0", "20", "40", "60", "80", "100"}));
    EXPECT_NEAR(layout.ticks.first().y, layout.plot.bottom(), 0.01);
    EXPECT_NEAR(layout.ticks.last().y, layout.plot.top(), 0.01);
    EXPECT_LE(layout.axisLabelRect.bottom(), layout.ticks.last().textRect.top() + 0.01);
    // The day labels stay inside the chart's 180 px.
    EXPECT_LE(layout.bars.first().labelRect.bottom(), 180);
}

TEST(DailyFocusChartLayout, DayNumbersUseTheLocalesDigits)
{
    // With zero minutes and a goal of 50, the scale is 50, so the top tick reads 50 and the last
    // day label reads 14, both in Arabic-Indic digits.
    const auto layout =
        layoutOf(QList<qint64>(14, 0), 50, {560, 180}, QLocale(QLocale::Arabic, QLocale::Egypt));
    EXPECT_EQ(layout.bars.last().label, QStringLiteral("١٤"));
    EXPECT_EQ(layout.ticks.last().text, QStringLiteral("٥٠"));
}

TEST(DailyFocusChart, DrawsTheDashedGoalRuleAndFilledBars)
{
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        const test::ApplicationScheme applied(scheme);
        DailyFocusChart chart;
        chart.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        chart.resize(560, 180);
        // Only the first day has focus, so the rule runs across the empty days after it.
        chart.setData(fortnight(), {100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 50);
        const auto& layout = chart.chartLayout();
        const QImage image = test::render(chart);

        // The rule between the empty days: 4 px drawn, 3 px left out, in the secondary colour.
        const int y = int(std::floor(layout.goalY));
        const QColor secondary = Theme::color(Theme::Role::secondary, scheme);
        QString pattern;
        const int from = int(layout.bars[2].rect.left());
        for (int x = from; x < from + 21; ++x) {
            const QColor colour = test::pixel(image, {x, y});
            pattern += test::near(colour, secondary, 12) ? QLatin1Char('-') : QLatin1Char(' ');
        }
        EXPECT_TRUE(pattern.contains(QLatin1String("----   ----   "))) << pattern.toStdString();

        // The bar's middle: the primary colour at 0.85.
        const QPoint middle = layout.bars[0].rect.center().toPoint();
        EXPECT_TRUE(test::near(test::pixel(image, middle),
                               Theme::color(Theme::Role::primary, scheme, 0.85), 3))
            << test::pixel(image, middle).name(QColor::HexArgb).toStdString();
        // Nothing is drawn where an empty day's bar would stand.
        const QPoint empty(int(layout.bars[1].rect.center().x()), int(layout.plot.bottom() - 20));
        // The spot 20 px above the baseline under an empty day must be fully transparent, so no
        // background or bar is painted there.
        EXPECT_EQ(test::pixel(image, empty).alpha(), 0);
    }
}

TEST(DailyFocusChart, RelaysOutOnNewDataAndWidthOnly)
{
    DailyFocusChart chart;
    chart.resize(560, 180);
    // A hidden widget gets its resize events only once shown.
    chart.show();
    chart.setData(fortnight(), QList<qint64>(14, 10), 50);
    const qreal wide = chart.chartLayout().plot.width();

    chart.resize(400, 180);
    EXPECT_LT(chart.chartLayout().plot.width(), wide);

    // Every day has only 10 minutes, so the scale of 600 comes from the goal alone.
    chart.setData(fortnight(), QList<qint64>(14, 10), 600);
    EXPECT_EQ(chart.chartLayout().scaleMax, 600);
}

} // namespace
} // namespace pendril
