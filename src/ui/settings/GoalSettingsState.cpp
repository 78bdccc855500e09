/*
 * Builds the Goals pane's goal sentence around a formatted duration and the day-start picker's
 * hour labels in the locale's form.
 */
#include "GoalSettingsState.h"

#include "core/time/LocaleFormat.h"
#include "core/time/TimeFormat.h"

#include <QTime>

namespace pendril::GoalSettingsState {

QString goalLabel(qint64 minutes)
{
    return QStringLiteral("Daily goal: ") + TimeFormat::duration(minutes) +
           QStringLiteral(" of focus");
}

QString hourLabel(int hour, const QLocale& locale)
{
    return LocaleFormat::hour(QTime(hour, 0), locale);
}

QStringList hourLabels(const QLocale& locale)
{
    QStringList labels;
    // Inclusive bounds: hours 0 through 6 give seven labels, each at the index equal to its hour.
    for (int hour = firstDayStartHour; hour <= lastDayStartHour; ++hour) {
        labels << hourLabel(hour, locale);
    }
    return labels;
}

} // namespace pendril::GoalSettingsState
