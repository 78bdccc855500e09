#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

namespace pendril {

// The Goals pane's texts and the goal's range. Pure.
namespace GoalSettingsState {

inline const QString streakHeader = QStringLiteral("Streak");
inline const QString streakFooter = QStringLiteral(
    "A day counts toward your streak once you hit the goal. Starting the day after midnight "
    "lets late-night sessions count for the day before. With freezes on, every 7 days earns a "
    "freeze (up to 2), and a missed day uses one.");
inline const QString dayStartLabel = QStringLiteral("A new day starts at");
inline const QString freezesLabel = QStringLiteral("Streak freezes");
inline const QString tasksHeader = QStringLiteral("Tasks");
inline const QString clearTasksLabel = QStringLiteral("Clear completed tasks each new day");

inline constexpr qint64 minimumGoal = 10;
inline constexpr qint64 maximumGoal = 600;
inline constexpr qint64 goalStep = 10;
// The hours a day may start at, in the picker's order.
inline constexpr int firstDayStartHour = 0;
inline constexpr int lastDayStartHour = 6;

// "Daily goal: " + the goal as a duration + " of focus": "Daily goal: 1h 30m of focus".
QString goalLabel(qint64 minutes);

// The hour alone in the locale's form: "12 AM" in en_US, "00" in de_DE.
QString hourLabel(int hour, const QLocale& locale);

// The day-start picker's seven option texts, hours 0 to 6.
QStringList hourLabels(const QLocale& locale);

} // namespace GoalSettingsState
} // namespace pendril
