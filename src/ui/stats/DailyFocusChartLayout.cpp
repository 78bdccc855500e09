#include "DailyFocusChartLayout.h"

#include "StatsTexts.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pendril {

qint64 DailyFocusChartLayout::niceStep(qint64 top)
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    const qint64 span = std::max<qint64>(top, 1);
    // At most five steps: a step of at least a fifth of the span, rounded up.
    const qint64 needed = span / 5 + (span % 5 != 0 ? 1 : 0);
    for (const qint64 step : {1, 2, 5}) {
        if (step >= needed) {
            return step;
        }
    }
    // From 10 on, quarter steps too (25, 250...), which read as easily as halves.
    for (qint64 power = 10;; power *= 10) {
        for (const qint64 step : {power, 2 * power, 5 * power / 2, 5 * power}) {
            if (step >= needed) {
                return step;
            }
        }
        if (power > largest / 10) {
            return 5 * power;
        }
    }
}

qint64 DailyFocusChartLayout::niceMaximum(qint64 top)
{
    const qint64 span = std::max<qint64>(top, 1);
    const qint64 step = niceStep(span);
    const qint64 whole = span / step * step;
    // Past the last whole step the span itself tops the scale, so it still holds every value.
    if (whole == span || whole > std::numeric_limits<qint64>::max() - step) {
        return span;
    }
    return whole + step;
}

qreal DailyFocusChartLayout::radiusFor(const QSizeF& bar)
{
    if (bar.width() <= 0 || bar.height() <= 0) {
        return 0;
    }
    return std::min({barRadius, bar.width() / 2, bar.height() / 2});
}

DailyFocusChartLayout DailyFocusChartLayout::of(const Input& input)
{
    DailyFocusChartLayout layout;
    const QFontMetricsF& metrics = input.metrics;
    const qreal textHeight = metrics.height();

    qint64 top = std::max<qint64>(input.goal, 0);
    for (const qint64 minutes : input.minutes) {
        top = std::max(top, minutes);
    }
    layout.scaleMax = niceMaximum(top);
    const qint64 step = niceStep(layout.scaleMax);

    QStringList tickTexts;
    for (qint64 index = 0; index <= layout.scaleMax / step; ++index) {
        tickTexts << input.locale.toString(index * step);
    }
    qreal axisWidth = metrics.horizontalAdvance(StatsTexts::minutes);
    for (const QString& text : tickTexts) {
        axisWidth = std::max(axisWidth, metrics.horizontalAdvance(text));
    }
    axisWidth = std::ceil(axisWidth);

    // Room above the plot for the axis label and for the goal's label when the goal tops the
    // scale; below it for the day labels.
    const qreal topBand = std::ceil(textHeight * 1.5 + labelGap);
    const qreal bottomBand = std::ceil(textHeight + labelGap);
    const qreal plotWidth = std::max<qreal>(0, input.size.width() - axisGap - axisWidth);
    const qreal plotHeight = std::max<qreal>(0, input.size.height() - topBand - bottomBand);
    layout.plot = QRectF(0, topBand, plotWidth, plotHeight);
    const QRectF& plot = layout.plot;
    const auto yFor = [&](qint64 value) {
        return plot.bottom() - plot.height() * qreal(value) / qreal(layout.scaleMax);
    };

    for (qsizetype index = 0; index < tickTexts.size(); ++index) {
        Tick tick;
        tick.value = step * index;
        tick.y = yFor(tick.value);
        tick.text = tickTexts[index];
        tick.textRect =
            QRectF(plot.right() + axisGap, tick.y - textHeight / 2, axisWidth, textHeight);
        layout.ticks << tick;
    }
    layout.axisLabelRect = QRectF(plot.right() + axisGap, 0, axisWidth, textHeight);

    const qsizetype count = input.days.size();
    const qreal slot = count > 0 ? plot.width() / qreal(count) : 0;
    const qreal barWidth = std::min(maximumBarWidth, slot * barShare);
    for (qsizetype index = 0; index < count; ++index) {
        Bar bar;
        bar.day = input.days[index];
        bar.minutes = index < input.minutes.size() ? std::max<qint64>(input.minutes[index], 0) : 0;
        const qreal centre = plot.left() + slot * (qreal(index) + 0.5);
        if (bar.minutes > 0) {
            // A day with any focus keeps a sliver of a bar even on a tall scale.
            const qreal y = std::min(yFor(bar.minutes), plot.bottom() - minimumBarHeight);
            bar.rect = QRectF(centre - barWidth / 2, y, barWidth, plot.bottom() - y);
        } else {
            bar.rect = QRectF(centre - barWidth / 2, plot.bottom(), barWidth, 0);
        }
        bar.radius = radiusFor(bar.rect.size());
        bar.label = input.locale.toString(bar.day.day);
        bar.labelRect = QRectF(centre - slot / 2, plot.bottom() + labelGap, slot, textHeight);
        layout.bars << bar;
    }

    layout.goalY = yFor(std::max<qint64>(input.goal, 0));
    const qreal goalWidth = std::ceil(metrics.horizontalAdvance(StatsTexts::goal));
    layout.goalLabelRect =
        QRectF(plot.right() - goalWidth, layout.goalY - 2 - textHeight, goalWidth, textHeight);
    return layout;
}

} // namespace pendril
