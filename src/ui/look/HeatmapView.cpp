/*
 * Draws a grid of days, one column per week and one row per weekday, ending at today, with each
 * square shaded by that day's focus against the goal, weekday names at the left and month names
 * above. Fields carries all the data. setFields and a locale change rebuild the cached columns and
 * month labels, which painting and tooltip hit-testing read; the accessible summary builds its own
 * columns from the fields. The label column is either as wide as the widest weekday name or takes
 * what a fixed total width leaves after the grid.
 */
#include "ui/look/HeatmapView.h"

#include "core/stats/Stats.h"
#include "core/time/LocaleFormat.h"
#include "core/time/TimeFormat.h"
#include "ui/look/AccessibleTraits.h"
#include "ui/look/FigureStop.h"
#include "ui/look/Fonts.h"
#include "ui/look/Theme.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pendril {

namespace {

const QString separator = QStringLiteral(" \u00B7 ");

// Row 1, 3 and 5 (Monday, Wednesday, Friday) carry a name; fixed English like the rest.
const std::array<QString, 7> weekdayLabels{
    QString(), QStringLiteral("Mon"), QString(), QStringLiteral("Wed"),
    QString(), QStringLiteral("Fri"), QString()};

QFont labelFont()
{
    return Fonts::system(9);
}

double naturalLabelWidth()
{
    const QFontMetricsF metrics(labelFont());
    double widest = 0;
    for (const QString& label : weekdayLabels) {
        widest = std::max(widest, metrics.horizontalAdvance(label));
    }
    // Rounded up so the label column is a whole number of pixels.
    return std::ceil(widest);
}

} // namespace

HeatmapView::HeatmapView(QWidget* parent)
    : HeatmapView(Fields(), parent)
{
}

HeatmapView::HeatmapView(Fields fields, QWidget* parent)
    : QWidget(parent)
    , m_fields(std::move(fields))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A chart read as its summary; the cells are drawn, not elements.
    FigureStop::attach(*this, {.role = QAccessible::Chart,
                               .name = [this] { return summary(m_fields, locale()); }});
    // Builds the columns and labels now, so the first paint and tooltip have them before any
    // setFields.
    rebuild();
}

// Walks the same days the grid shows, so minutes stored for days outside the window are ignored;
// days with zero or negative minutes count toward neither the total nor the day count.
QString HeatmapView::summary(const Fields& fields, const QLocale& locale)
{
    qint64 total = 0;
    int days = 0;
    std::optional<std::pair<DayKey, qint64>> busiest;
    for (const Column& column : buildColumns(fields.today, fields.weeks)) {
        for (const std::optional<DayKey>& day : column) {
            if (!day) {
                continue;
            }
            const auto found = fields.minutesByDay.find(*day);
            const qint64 minutes = found == fields.minutesByDay.end() ? 0 : found->second;
            if (minutes <= 0) {
                continue;
            }
            // Minutes come from the history files: a sum that would overflow stops at the top.
            constexpr qint64 most = std::numeric_limits<qint64>::max();
            // With total at max − 10 and minutes 20, total > max − 20 holds, so total becomes max
            // instead of wrapping.
            total = total > most - minutes ? most : total + minutes;
            ++days;
            // Strictly greater keeps the earliest of equally busy days, as columns and rows run
            // oldest first.
            if (!busiest || minutes > busiest->second) {
                busiest = {*day, minutes};
            }
        }
    }
    const QString weeks = fields.weeks == 1
                              ? QStringLiteral("1 week")
                              : QString::number(fields.weeks) + QStringLiteral(" weeks");
    if (!busiest) {
        return weeks + QStringLiteral(": no focus yet");
    }
    const QString dayCount =
        days == 1 ? QStringLiteral("1 day") : QString::number(days) + QStringLiteral(" days");
    const QString date =
        locale.toString(busiest->first.date(fields.calendar).date(), QStringLiteral("MMM d"));
    return weeks + QStringLiteral(": ") + TimeFormat::duration(total) +
           QStringLiteral(" of focus on ") + dayCount + QStringLiteral(", the most on ") + date +
           QStringLiteral(": ") + TimeFormat::duration(busiest->second);
}

void HeatmapView::setFields(Fields fields)
{
    m_fields = std::move(fields);
    // The accessible name is computed from m_fields, which already holds the new data, so readers
    // are told it changed.
    AccessibleNotice::nameChanged(*this);
    rebuild();
    // Weeks, cell and width all feed the size hint, so the layout must ask again.
    updateGeometry();
    update();
}

void HeatmapView::rebuild()
{
    m_columns = buildColumns(m_fields.today, m_fields.weeks);
    m_labels = monthLabels(m_columns, locale());
}

QList<HeatmapView::Column> HeatmapView::buildColumns(const DayKey& today, int weeks)
{
    QList<Column> columns;
    // Zero or negative weeks, or an invalid today, give no columns, so painting and hit-testing
    // find nothing.
    if (weeks < 1 || !today.isValid()) {
        return columns;
    }
    const int weekday = today.weekday();
    // Today lands in the last column at row weekday − 1: with 3 weeks and weekday 4, start is
    // today − 17, the last column begins at today − 3, and row 3 is today.
    const DayKey start = today.adding(-(qint64(weeks - 1) * 7 + (weekday - 1)));
    columns.reserve(weeks);
    for (int w = 0; w < weeks; ++w) {
        Column column;
        for (int d = 0; d < 7; ++d) {
            const DayKey day = start.adding(qint64(w) * 7 + d);
            // Days after today stay empty, so the last column ends at today's row.
            if (!(today < day)) {
                column[d] = day;
            }
        }
        columns.append(column);
    }
    return columns;
}

QList<HeatmapView::MonthLabel> HeatmapView::monthLabels(const QList<Column>& columns,
                                                        const QLocale& locale)
{
    QList<MonthLabel> labels;
    std::optional<qint64> lastMonth;
    const auto count = columns.size();
    for (qsizetype c = 0; c < count; ++c) {
        const auto first = std::find_if(columns[c].cbegin(), columns[c].cend(),
                                        [](const auto& slot) { return slot.has_value(); });
        if (first == columns[c].cend()) {
            continue;
        }
        const qint64 month = (*first)->month;
        // Months are compared by each column's first present day, so a week that starts in one
        // month and ends in the next puts the new month's name on the following column.
        if (lastMonth && *lastMonth == month) {
            continue;
        }
        lastMonth = month;
        // A month that starts in the last two columns has no room for its name.
        if (c < count - 2 || labels.isEmpty()) {
            // The labels.isEmpty() case keeps one name even on a grid of two columns: there c is
            // 0, 0 < 0 fails, but no label exists yet.
            labels.append({int(c), locale.monthName(int(month), QLocale::ShortFormat)});
        }
    }
    // Two names never crowd each other at the left edge.
    if (labels.size() >= 2 && labels[1].column - labels[0].column < 3) {
        // Labels at columns 0 and 2 are 2 − 0 < 3 apart, so the leftmost one goes and the next
        // stays.
        labels.removeFirst();
    }
    return labels;
}

QString HeatmapView::tooltip(const DayKey& day, qint64 minutes, bool frozen,
                             const Calendar& calendar, const QLocale& locale)
{
    const QDate date = calendar.date(day.date(calendar));
    const QString text = LocaleFormat::monthDay(date, locale);
    // Frozen is checked first, so a frozen day reports the freeze even when minutes were logged.
    if (frozen) {
        return text + separator + QStringLiteral("streak freeze used");
    }
    if (minutes != 0) {
        return text + separator + TimeFormat::duration(minutes);
    }
    return text + separator + QStringLiteral("no focus");
}

HeatmapView::Border HeatmapView::border(const DayKey& day, const DayKey& today,
                                        const std::set<DayKey>& frozenDays)
{
    // The freeze wins over today: a frozen today gets the dashed border.
    if (frozenDays.contains(day)) {
        return Border::dashed;
    }
    return day == today ? Border::solid : Border::none;
}

double HeatmapView::gridWidth() const
{
    const int weeks = std::max(m_fields.weeks, 0);
    // N columns have N − 1 gaps: 4 weeks of 10 px cells and 2 px gaps give 4 × 12 − 2 = 46, and
    // zero weeks gives −2, raised to 0.
    return std::max(weeks * (m_fields.cell + m_fields.gap) - m_fields.gap, 0.0);
}

double HeatmapView::labelColumnWidth() const
{
    if (m_fields.width) {
        // A fixed width leaves the labels whatever remains after the grid and spacing, never below
        // 0: width 200, grid 46 and spacing 4 give 150.
        return std::max(*m_fields.width - gridWidth() - m_fields.labelSpacing, 0.0);
    }
    return naturalLabelWidth();
}

QPointF HeatmapView::gridOrigin() const
{
    // The grid starts after the label column and its spacing, and one gap below the month row.
    return {labelColumnWidth() + m_fields.labelSpacing, m_fields.labelHeight + m_fields.gap};
}

QRectF HeatmapView::slotRect(int column, int row) const
{
    const QPointF origin = gridOrigin();
    const double step = m_fields.cell + m_fields.gap;
    return {origin.x() + column * step, origin.y() + row * step, m_fields.cell, m_fields.cell};
}

std::optional<DayKey> HeatmapView::dayAt(QPointF point) const
{
    const QPointF origin = gridOrigin();
    const double step = m_fields.cell + m_fields.gap;
    // Points left of or above the grid find nothing, and a step of 0 is refused before it is used
    // as a divisor.
    if (step <= 0 || point.x() < origin.x() || point.y() < origin.y()) {
        return std::nullopt;
    }
    // Truncation picks the slot whose step holds the point: with cell 10 and gap 2, x 23 past the
    // origin gives column 1, whose square spans 12 to 22, so slotRect rejects a point in the gap.
    const auto column = qsizetype((point.x() - origin.x()) / step);
    const auto row = int((point.y() - origin.y()) / step);
    if (column >= m_columns.size() || row >= 7 || !slotRect(int(column), row).contains(point)) {
        return std::nullopt;
    }
    // A future slot in the last column holds no day, so that also gives nullopt.
    return m_columns[column][row];
}

qint64 HeatmapView::minutesOf(const DayKey& day) const
{
    const auto found = m_fields.minutesByDay.find(day);
    // Days missing from the map count as zero minutes.
    return found == m_fields.minutesByDay.end() ? 0 : found->second;
}

QString HeatmapView::toolTipAt(QPoint point) const
{
    const auto day = dayAt(point);
    if (!day) {
        return {};
    }
    return tooltip(*day, minutesOf(*day), m_fields.frozenDays.contains(*day), m_fields.calendar,
                   locale());
}

QSize HeatmapView::sizeHint() const
{
    const double width = labelColumnWidth() + m_fields.labelSpacing + gridWidth();
    // Seven rows have six gaps, plus one gap under the month labels.
    const double height =
        m_fields.labelHeight + m_fields.gap + 7 * m_fields.cell + 6 * m_fields.gap;
    return {int(std::ceil(width)), int(std::ceil(height))};
}

bool HeatmapView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
            // Over labels, gaps or empty slots no tooltip shows, and an open one closes.
            event->ignore();
        } else {
            const auto day = dayAt(help->pos());
            QRect square;
            // Each day appears once in the grid, so only the slot under the pointer matches.
            for (qsizetype c = 0; day && c < m_columns.size(); ++c) {
                for (int row = 0; row < 7; ++row) {
                    if (m_columns[c][row] == day) {
                        square = slotRect(int(c), row).toAlignedRect();
                    }
                }
            }
            // The tooltip goes when the pointer leaves its square.
            QToolTip::showText(help->globalPos(), text, this, square);
        }
        // Tooltip events end here in both branches, so QWidget's own tooltip handling never runs.
        return true;
    }
    if (event->type() == QEvent::LocaleChange) {
        // Month names follow the locale, so the labels are rebuilt; the event still goes on to
        // QWidget.
        rebuild();
        update();
    }
    return QWidget::event(event);
}

void HeatmapView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = Theme::scheme();
    const QColor secondary = Theme::color(Theme::Role::secondary, scheme);
    const Fields& f = m_fields;

    // Weekday names beside their rows, month names over their columns.
    painter.setFont(labelFont());
    painter.setPen(secondary);
    const double labelWidth = labelColumnWidth();
    const Qt::Alignment weekdayAlignment =
        (f.width ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
    for (int row = 0; row < 7; ++row) {
        if (!weekdayLabels[row].isEmpty()) {
            const QRectF rect(0, slotRect(0, row).top(), labelWidth, f.cell);
            painter.drawText(rect, int(weekdayAlignment) | Qt::TextDontClip, weekdayLabels[row]);
        }
    }
    const QPointF origin = gridOrigin();
    for (const MonthLabel& label : m_labels) {
        const QRectF rect(origin.x() + (f.cell + f.gap) * label.column, 0,
                          std::max(gridWidth(), 1.0), f.labelHeight);
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, label.name);
    }

    // Corners are 30 % of the cell: 10 px cells get 3 px corners.
    const double radius = f.cell * 0.3;
    QPen dashed(Theme::color(Theme::Role::primary, scheme, 0.6), 1, Qt::CustomDashLine, Qt::FlatCap,
                Qt::MiterJoin);
    // A 2 px dash and a 1.5 px space, in units of the 1 px pen width.
    dashed.setDashPattern({2, 1.5});
    dashed.setMiterLimit(10);
    const QPen solid(Theme::color(Theme::Role::primary, scheme, 0.5), 1);
    std::array<QColor, levelOpacity.size()> fills;
    for (size_t level = 0; level < fills.size(); ++level) {
        fills[level] = Theme::color(Theme::Role::primary, scheme, levelOpacity[level]);
    }
    for (qsizetype c = 0; c < m_columns.size(); ++c) {
        for (int row = 0; row < 7; ++row) {
            const auto& day = m_columns[c][row];
            if (!day) {
                continue;
            }
            const QRectF rect = slotRect(int(c), row);
            // The level is clamped to 0–4 before it indexes the fills.
            const int level = std::clamp(Stats::heatLevel(minutesOf(*day), f.goal), 0, 4);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fills[size_t(level)]);
            painter.drawRoundedRect(rect, radius, radius);
            const Border edge = border(*day, f.today, f.frozenDays);
            if (edge != Border::none) {
                // Borders lie inside the square's outline.
                const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
                painter.setPen(edge == Border::dashed ? dashed : solid);
                painter.setBrush(Qt::NoBrush);
                // The inner rect is 0.5 px smaller on each side, so the radius drops by 0.5 to
                // stay concentric with the fill.
                painter.drawRoundedRect(inner, radius - 0.5, radius - 0.5);
            }
        }
    }
}

} // namespace pendril
