#include "TodayFigures.h"

#include "core/stats/FocusScore.h"
#include "core/stats/Stats.h"
#include "core/time/DayKey.h"
#include "settings/AppSettings.h"

namespace pendril {

// Computes the streak, today's focus minutes and today's focus score anew from the history on each
// call, using the settings' day-start hour to place moments in days. The constructor wires each
// setting's change signal to the signal of the figure that reads it. A change of the day-start
// hour re-announces all three figures, because it moves every day boundary.
TodayFigures::TodayFigures(const QList<FocusSession>& history, const AppSettings& settings,
                           Clock clock, Calendar calendar, QObject* parent)
    : QObject(parent)
    , m_history(history)
    , m_settings(settings)
    , m_clock(std::move(clock))
    , m_calendar(std::move(calendar))
{
    const AppSettings* source = &m_settings;
    connect(source, &AppSettings::dayStartHourChanged, this, &TodayFigures::announce);
    connect(source, &AppSettings::dailyGoalMinutesChanged, this, &TodayFigures::streakChanged);
    connect(source, &AppSettings::streakFreezesEnabledChanged, this, &TodayFigures::streakChanged);
    // Any of the three focus-guard settings can change the score.
    for (const auto changed :
         {&AppSettings::focusGuardModeChanged, &AppSettings::distractingAppsChanged,
          &AppSettings::distractingSitesChanged}) {
        connect(source, changed, this, &TodayFigures::todayFocusScoreChanged);
    }
}

StreakResult TodayFigures::streak() const
{
    const int hour = static_cast<int>(m_settings.dayStartHour());
    return StreakCalculator::compute(
        Stats::focusMinutesByDay(m_history, hour, m_calendar), m_settings.dailyGoalMinutes(),
        DayKey(m_clock(), hour, m_calendar), m_settings.streakFreezesEnabled());
}

qint64 TodayFigures::todayMinutes() const
{
    const int hour = static_cast<int>(m_settings.dayStartHour());
    const auto byDay = Stats::focusMinutesByDay(m_history, hour, m_calendar);
    const auto found = byDay.find(DayKey(m_clock(), hour, m_calendar));
    // A day with no recorded focus gives 0.
    return found == byDay.end() ? 0 : found->second;
}

std::optional<double> TodayFigures::todayFocusScore() const
{
    if (m_settings.focusGuardMode() == FocusGuardMode::off) {
        return std::nullopt;
    }
    const QSet<QString> distracting = m_settings.distractingSet();
    // With no distracting apps or sites there is nothing to score against, so the score is none.
    if (distracting.isEmpty()) {
        return std::nullopt;
    }
    const int hour = static_cast<int>(m_settings.dayStartHour());
    // The score counts app totals from the start of the current statistics day, not from midnight.
    const QDateTime since = DayKey(m_clock(), hour, m_calendar).start(hour, m_calendar);
    return FocusScore::compute(Stats::appTotals(m_history, since), distracting);
}

void TodayFigures::announce()
{
    emit streakChanged();
    emit todayMinutesChanged();
    emit todayFocusScoreChanged();
}

} // namespace pendril
