#pragma once

#include <QString>

namespace pendril {

// The statistics pane's own texts in one place, word for word as the user reads them.
namespace StatsTexts {

inline const QString lastTwelveMonths = QStringLiteral("LAST 12 MONTHS");
inline const QString lastFourteenDays = QStringLiteral("LAST 14 DAYS");
// Followed by the goal as a duration and goalCaptionEnd.
inline const QString goalCaptionStart =
    QStringLiteral("Each square is one day, shaded by focus time relative to your ");
inline const QString goalCaptionEnd = QStringLiteral(" goal.");
inline const QString missingValue = QStringLiteral("–");

inline const QString dayStreak = QStringLiteral("day streak");
inline const QString longestStreak = QStringLiteral("longest streak");
inline const QString totalFocus = QStringLiteral("total focus");
inline const QString sessionsCompleted = QStringLiteral("sessions completed");
inline const QString averageSession = QStringLiteral("average session");
inline const QString mostFocusedHour = QStringLiteral("most focused hour");

// The 14-day chart.
inline const QString goal = QStringLiteral("Goal");
inline const QString minutes = QStringLiteral("minutes");

// Where focus went.
inline const QString whereFocusWent = QStringLiteral("WHERE FOCUS WENT · LAST 14 DAYS");
// Follows the share in whole percent.
inline const QString outsideDistractions = QStringLiteral("% outside distractions");
inline const QString distraction = QStringLiteral("distraction");
inline const QString privacyNote =
    QStringLiteral("Only app names and the websites on your list are recorded, never page "
                   "addresses, window titles or screen contents, and they stay on this computer.");
inline const QString nothingRecorded =
    QStringLiteral("Focus Guard notes which app is in front during focus sessions. Finish a "
                   "session to see it here.");

} // namespace StatsTexts
} // namespace pendril
