#pragma once

#include "core/records/AppUsage.h"
#include "core/records/FocusSession.h"
#include "core/time/Calendar.h"
#include "core/time/DayKey.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <map>
#include <optional>

namespace pendril {

// The numbers the user sees, computed from the session history on every read: focus minutes
// per day, a day's heat level, the totals of the statistics pane and where focus went. Only
// focus sessions count, completed or interrupted; empty input gives empty or zero results.
namespace Stats {

struct Summary {
    qint64 totalFocusMinutes = 0;
    qint64 completedFocusSessions = 0;
    // Over all focus sessions, completed or not.
    qint64 averageSessionMinutes = 0;
    // The local hour (0 to 23) in which the most focus time started; of equal hours the earliest.
    std::optional<qint64> mostProductiveHour;

    friend bool operator==(const Summary&, const Summary&) = default;
};

// Whole focus minutes per day (seconds summed per day, then truncated); every day with a focus
// session has an entry, even one of 0.
std::map<DayKey, qint64> focusMinutesByDay(const QList<FocusSession>& sessions, int dayStartHour,
                                           const Calendar& calendar);

// 0 (under a minute) to 4 (twice the goal or more); a goal under 1 counts as 1.
int heatLevel(qint64 minutes, qint64 goal);

Summary summary(const QList<FocusSession>& sessions, const Calendar& calendar);

// Seconds per app or site over the focus sessions that start at or after `since`, "away"
// left out, largest first and equal ones by name in code-point order. Ids that are canonically
// equal are one app; each total keeps the id and name of its first entry.
QList<AppUsage> appTotals(const QList<FocusSession>& sessions, const QDateTime& since);

// The focus score of the app totals since `since`, or none when there is nothing to score.
std::optional<double> averageFocusScore(const QList<FocusSession>& sessions,
                                        const QSet<QString>& distracting, const QDateTime& since);

} // namespace Stats
} // namespace pendril
