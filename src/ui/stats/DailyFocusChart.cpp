/*
 * Shows daily focus minutes as bars under a goal rule, and gives screen readers the same data as a
 * one-sentence summary. setData stores the days, minutes and goal. relayout then passes them, with
 * the widget size, the caption font metrics and the locale, to DailyFocusChartLayout::of.
 * paintEvent only draws the rectangles and texts of that stored layout. Resizes and font or locale
 * changes also recompute the layout, and a data change also announces the new accessible name.
 */
#include "DailyFocusChart.h"

#include "StatsTexts.h"
#include "core/time/TimeFormat.h"
#include "ui/look/AccessibleTraits.h"
#include "ui/look/FigureStop.h"
#include "ui/look/Fonts.h"
#include "ui/look/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pendril {

namespace {

// A horizontal line on whole pixels, so a 1 px line stays sharp.
qreal crisp(qreal y)
{
    // floor then +0.5 centres a 1 px pen on a pixel row. For example, 40.7 becomes 40.5, so the
    // line covers exactly the row from 40 to 41.
    return std::floor(y) + 0.5;
}

} // namespace

DailyFocusChart::DailyFocusChart(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A chart read as its summary; the bars are drawn, not elements.
    FigureStop::attach(*this, {.role = QAccessible::Chart, .name = [this] {
                                   // The name is computed each time it is asked for, so it
                                   // reflects the current data and locale.
                                   return summary(m_days, m_minutes, m_goal, locale());
                               }});
    // Runs once with no data, so m_layout matches the widget before the first paint.
    relayout();
}

QString DailyFocusChart::summary(const QList<DayKey>& days, const QList<qint64>& minutes,
                                 qint64 goal, const QLocale& locale)
{
    // The span counts all days given, even when minutes is shorter; the loop reads only the pairs
    // that both lists hold.
    const QString span =
        QStringLiteral("Last ") + QString::number(days.size()) + QStringLiteral(" days: ");
    qint64 total = 0;
    int met = 0;
    qsizetype busiest = -1;
    for (qsizetype i = 0; i < std::min(days.size(), minutes.size()); ++i) {
        // Negative minutes count as 0.
        const qint64 day = std::max<qint64>(minutes[i], 0);
        constexpr qint64 most = std::numeric_limits<qint64>::max();
        // Adds with saturation: a sum that would pass the qint64 maximum stops there instead of
        // wrapping.
        total = total > most - day ? most : total + day;
        // With a goal of 0 or less, no day counts as met.
        met += goal > 0 && day >= goal ? 1 : 0;
        // Strict > keeps the earliest of equal days. For example, minutes 30, 50, 50 pick index 1.
        if (day > 0 && (busiest < 0 || day > minutes[busiest])) {
            busiest = i;
        }
    }
    // When no day is above 0, including when the lists are empty, only "no focus" follows the
    // span.
    if (busiest < 0) {
        return span + QStringLiteral("no focus");
    }
    const DayKey& key = days[busiest];
    // Years far outside the calendar's range are read as the key's own digits.
    const bool datable = key.isValid() && key.year > 0 && key.year < 10000;
    const QString date = datable
                             ? locale.toString(QDate(int(key.year), int(key.month), int(key.day)),
                                               QStringLiteral("ddd MMM d"))
                             : key.description();
    return span + TimeFormat::duration(total) + QStringLiteral(" of focus, goal met on ") +
           QString::number(met) + (met == 1 ? QStringLiteral(" day") : QStringLiteral(" days")) +
           QStringLiteral(", the most on ") + date + QStringLiteral(": ") +
           TimeFormat::duration(minutes[busiest]);
}

void DailyFocusChart::setData(const QList<DayKey>& days, const QList<qint64>& minutes, qint64 goal)
{
    // Unchanged data skips the relayout, the repaint and the accessibility notice.
    if (days == m_days && minutes == m_minutes && goal == m_goal) {
        return;
    }
    m_days = days;
    m_minutes = minutes;
    m_goal = goal;
    relayout();
    update();
    // The summary name depends on the data, so assistive tools are told that it changed.
    AccessibleNotice::nameChanged(*this);
}

QSize DailyFocusChart::sizeHint() const
{
    return {480, DailyFocusChartLayout::height};
}

QSize DailyFocusChart::minimumSizeHint() const
{
    return {200, DailyFocusChartLayout::height};
}

void DailyFocusChart::changeEvent(QEvent* event)
{
    // Tick labels and day numbers are measured in the caption font and formatted with the locale,
    // so a change to either needs new geometry.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LocaleChange) {
        relayout();
    }
    QWidget::changeEvent(event);
}

void DailyFocusChart::resizeEvent(QResizeEvent* event)
{
    // The layout is recomputed before the base handler runs, so the stored geometry already
    // matches the new size when the repaint comes.
    relayout();
    QWidget::resizeEvent(event);
}

void DailyFocusChart::relayout()
{
    DailyFocusChartLayout::Input input;
    input.days = m_days;
    input.minutes = m_minutes;
    input.goal = m_goal;
    // The layout works in widget coordinates from 0,0, so only the size is needed.
    input.size = QSizeF(size());
    input.metrics = QFontMetricsF(Fonts::caption2());
    input.locale = locale();
    m_layout = DailyFocusChartLayout::of(input);
}

void DailyFocusChart::paintEvent(QPaintEvent* /*event*/)
{
    const ColorScheme scheme = Theme::scheme();
    const QColor secondary = Theme::color(Theme::Role::secondary, scheme);
    const DailyFocusChartLayout& layout = m_layout;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(Fonts::caption2());

    // Grid lines and the minutes scale on the trailing side.
    painter.setPen(QPen(Theme::color(Theme::Role::tertiary, scheme, 0.6), 1));
    // All grid lines are drawn with one pen and then all labels with another, so the pen changes
    // only twice.
    for (const auto& tick : layout.ticks) {
        const qreal y = crisp(tick.y);
        painter.drawLine(QPointF(layout.plot.left(), y), QPointF(layout.plot.right(), y));
    }
    painter.setPen(secondary);
    for (const auto& tick : layout.ticks) {
        painter.drawText(tick.textRect, Qt::AlignLeft | Qt::AlignVCenter, tick.text);
    }
    painter.drawText(layout.axisLabelRect, Qt::AlignLeft | Qt::AlignTop, StatsTexts::minutes);

    // The bars, then the day labels under them.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color(Theme::Role::primary, scheme, 0.85));
    for (const auto& bar : layout.bars) {
        // Days with no minutes have zero-height rects and are skipped, but their day labels are
        // still drawn below.
        if (bar.rect.height() > 0) {
            painter.drawRoundedRect(bar.rect, bar.radius, bar.radius);
        }
    }
    painter.setPen(secondary);
    for (const auto& bar : layout.bars) {
        painter.drawText(bar.labelRect, Qt::AlignHCenter | Qt::AlignTop, bar.label);
    }

    // The goal over the bars: a dashed rule with its label at the trailing end.
    QPen rule(secondary, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Dash lengths are in pen-width units, so at width 1 this gives 4 px dashes with 3 px gaps.
    rule.setDashPattern({4, 3});
    painter.setPen(rule);
    const qreal goalY = crisp(layout.goalY);
    painter.drawLine(QPointF(layout.plot.left(), goalY), QPointF(layout.plot.right(), goalY));
    // Backed by the surface, so it stays legible where it crosses a bar.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color(Theme::Role::surface, scheme));
    // The backing is widened a little past the text on both sides and rounded by 3 px.
    painter.drawRoundedRect(layout.goalLabelRect.adjusted(-3, 0, 2, 0), 3, 3);
    painter.setPen(secondary);
    painter.drawText(layout.goalLabelRect, Qt::AlignRight | Qt::AlignBottom, StatsTexts::goal);
}

} // namespace pendril
