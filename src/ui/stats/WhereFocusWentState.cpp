/*
 * Computes the where-focus-went section from one snapshot: the start of the 14-day window, the
 * per-app totals since then, up to six rows scaled against the first total, the score and the
 * note. Also holds the row helpers that turn a fraction into a bar width and seconds into the
 * shown time.
 */
#include "WhereFocusWentState.h"

#include "StatsTexts.h"
#include "core/stats/FocusScore.h"
#include "core/stats/Stats.h"
#include "core/time/DayKey.h"
#include "core/time/TimeFormat.h"

#include <algorithm>
#include <cmath>

namespace pendril {

double AppUsageRowState::barWidth(double fraction, double columnWidth)
{
    // NaN and negative widths count as 0. With a 200 px column, a 0.01 fraction gives 2 px, raised
    // to 6; with a 4 px column the result is capped at 4.
    const double column = std::isnan(columnWidth) ? 0 : std::max(0.0, columnWidth);
    const double share = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
    return std::min(column, std::max(minimumBarWidth, share * column));
}

QString AppUsageRowState::timeText(double seconds)
{
    // Truncated toward zero; NaN and huge values read as the nearest sensible count.
    const double minutes = std::isnan(seconds) ? 0 : std::trunc(seconds / 60);
    // 30 s truncates to 0 and is raised to 1 minute; 5400 s gives 90. The upper bound keeps the
    // cast to qint64 defined.
    const double bounded = std::clamp(minutes, 1.0, 1e15);
    return TimeFormat::duration(static_cast<qint64>(bounded));
}

QString WhereFocusWentState::scoreText(double share)
{
    // std::round takes halves away from zero; "%.0f" would take them to the even neighbour.
    const double percent = std::round(share * 100);
    return QString::number(static_cast<qint64>(percent)) + StatsTexts::outsideDistractions;
}

WhereFocusWentState WhereFocusWentState::of(const WhereFocusWentInputs& inputs)
{
    WhereFocusWentState state;
    const DayKey today(inputs.now, inputs.dayStartHour, inputs.calendar);
    // Today and the 13 days before: the window starts at the first of those days' start hour.
    state.start = today.adding(-13).start(inputs.dayStartHour, inputs.calendar);

    const QList<AppUsage> totals = Stats::appTotals(inputs.sessions, state.start);
    // With the guard on the section always shows; with it off it shows only while totals recorded
    // earlier are still in the window.
    state.visible = !inputs.focusGuardOff || !totals.isEmpty();
    if (!state.visible) {
        return state;
    }
    // The first total is taken as the largest, so its row gets fraction 1; the floor of 1 s keeps
    // a zero total from dividing by zero.
    const double largest = totals.isEmpty() ? 1 : std::max(totals.first().seconds, 1.0);
    for (const AppUsage& app : totals.mid(0, maximumRows)) {
        AppUsageRowState row;
        row.app = app;
        row.fraction = app.seconds / largest;
        row.distracting = inputs.distracting.contains(app.bundleID);
        row.time = AppUsageRowState::timeText(app.seconds);
        row.tag = row.distracting ? StatsTexts::distraction : QString();
        state.rows << row;
    }
    // No score without a distracting list, and none when compute returns nothing.
    if (!inputs.distracting.isEmpty()) {
        if (const auto share = FocusScore::compute(totals, inputs.distracting)) {
            state.score = scoreText(*share);
        }
    }
    // The hint replaces the privacy note when there is no row to explain.
    state.note = state.rows.isEmpty() ? StatsTexts::nothingRecorded : StatsTexts::privacyNote;
    return state;
}

} // namespace pendril
