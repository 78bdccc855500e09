/*
 * Builds the statistics pane's whole state from one snapshot of inputs: per-day focus minutes
 * keyed by the day start hour, the streak over those days, the history summary behind the six
 * figures, the heat map caption, the 14 chart days and the where-focus-went section. The pane
 * compares each result with the previous one and presents only a changed one, so everything here
 * must come from the inputs alone. cellSize and hourLabel are small helpers shared by the pane and
 * the figures.
 */
#include "StatsViewState.h"

#include "StatsTexts.h"
#include "core/stats/Stats.h"
#include "core/time/LocaleFormat.h"
#include "core/time/TimeFormat.h"

#include <QTime>

#include <algorithm>
#include <cmath>

namespace pendril {

// For the initial 660 px: (660 − 30 + 2.5) / 53 − 2.5 ≈ 9.43, floored to 9. The gap is added back
// once because 53 columns have only 52 gaps between them.
int StatsViewState::cellSize(double contentWidth)
{
    // 30 px is left for the weekday labels and their spacing.
    const double fit = std::floor((contentWidth - 30 + heatmapGap) / heatmapWeeks - heatmapGap);
    // A NaN width would pass through clamp unchanged and could not become an int, so it falls back
    // to the smallest cell.
    if (std::isnan(fit)) {
        return 7;
    }
    return int(std::clamp(fit, 7.0, 13.0));
}

QString StatsViewState::hourLabel(qint64 hour, const QLocale& locale)
{
    // Clamped first because QTime takes only hours 0 to 23.
    return LocaleFormat::hour(QTime(int(std::clamp<qint64>(hour, 0, 23)), 0), locale);
}

StatsViewState StatsViewState::of(const StatsInputs& inputs)
{
    StatsViewState state;
    const int hour = inputs.dayStartHour;
    // The map and today are keyed with the same day start hour, so the streak and the chart
    // lookups below find the map's keys.
    state.minutesByDay = Stats::focusMinutesByDay(inputs.sessions, hour, inputs.calendar);
    state.today = DayKey(inputs.now, hour, inputs.calendar);
    state.goal = inputs.goalMinutes;
    const StreakResult streak = StreakCalculator::compute(state.minutesByDay, inputs.goalMinutes,
                                                          state.today, inputs.streakFreezesEnabled);
    state.frozenDays = streak.frozenDays;
    const Stats::Summary summary = Stats::summary(inputs.sessions, inputs.calendar);

    state.figures = {{
        {QStringLiteral("flame.fill"), QString::number(streak.current), StatsTexts::dayStreak},
        {QStringLiteral("trophy"), QString::number(streak.longest), StatsTexts::longestStreak},
        {QStringLiteral("clock"), TimeFormat::duration(summary.totalFocusMinutes),
         StatsTexts::totalFocus},
        {QStringLiteral("checkmark.circle"), QString::number(summary.completedFocusSessions),
         StatsTexts::sessionsCompleted},
        // Always in minutes, even from an hour on: "90m".
        {QStringLiteral("timer"), QString::number(summary.averageSessionMinutes) + u'm',
         StatsTexts::averageSession},
        {QStringLiteral("sun.max"),
         summary.mostProductiveHour ? hourLabel(*summary.mostProductiveHour, inputs.locale)
                                    : StatsTexts::missingValue,
         StatsTexts::mostFocusedHour},
    }};
    state.heatmapCaption = StatsTexts::goalCaptionStart + TimeFormat::duration(inputs.goalMinutes) +
                           StatsTexts::goalCaptionEnd;

    // Offsets −13 to 0 give the 14 days oldest first, ending today; a day missing from the map
    // counts as 0 minutes.
    for (int offset = 1 - chartDayCount; offset <= 0; ++offset) {
        const DayKey day = state.today.adding(offset);
        const auto found = state.minutesByDay.find(day);
        state.chartDays << day;
        state.chartMinutes << (found == state.minutesByDay.end() ? 0 : found->second);
    }

    // Given the same now, calendar and day start hour, so its 14-day window lines up with the
    // chart's days.
    WhereFocusWentInputs where;
    where.sessions = inputs.sessions;
    where.now = inputs.now;
    where.calendar = inputs.calendar;
    where.dayStartHour = hour;
    where.focusGuardOff = inputs.focusGuardOff;
    where.distracting = inputs.distracting;
    state.whereFocusWent = WhereFocusWentState::of(where);
    return state;
}

} // namespace pendril
