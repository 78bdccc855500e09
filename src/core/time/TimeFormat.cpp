/*
 * Builds the countdown clock and duration texts with integer arithmetic on whole seconds and
 * minutes, padding the inner fields to two digits.
 */
#include "core/time/TimeFormat.h"

#include "core/base/Saturating.h"

namespace pendril::TimeFormat {

namespace {

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString clock(double seconds)
{
    const qint64 c = qMax<qint64>(Saturating::ceiling(seconds), 0);
    // Example: 3845.2 seconds rounds up to 3846, which is 1 h, 246 s left, so 4 min and 6 s,
    // giving "1:04:06"; 245 gives "4:05".
    if (c >= 3600) {
        return QString::number(c / 3600) + QLatin1Char(':') + twoDigits(c % 3600 / 60) +
               QLatin1Char(':') + twoDigits(c % 60);
    }
    return QString::number(c / 60) + QLatin1Char(':') + twoDigits(c % 60);
}

QString duration(qint64 minutes)
{
    const qint64 hours = minutes / 60;
    // Division truncates toward zero, so rest keeps the sign of minutes: -90 gives hours -1 and
    // rest -30.
    const qint64 rest = minutes - 60 * hours;
    if (hours == 0) {
        return QString::number(minutes) + QLatin1Char('m');
    }
    if (rest == 0) {
        return QString::number(hours) + QLatin1Char('h');
    }
    return QString::number(hours) + QStringLiteral("h ") + QString::number(rest) + QLatin1Char('m');
}

} // namespace pendril::TimeFormat
