/*
 * Maps moments to statistics days and back through the calendar's wall-clock reading and
 * CivilDate's day numbers. A moment becomes a day by moving its time of day back by the day-start
 * hour and flooring into whole days. A day becomes a moment by asking the calendar for the first
 * moment that shows that hour on that day. Conversions that leave the representable range fall
 * back: adding keeps the key, and start and date give distantPast.
 */
#include "core/time/DayKey.h"

#include "core/base/IntegerMath.h"
#include "core/json/StrictJson.h"
#include "core/time/CivilDate.h"

#include <QHashFunctions>

namespace pendril {

namespace {

constexpr qint64 msPerDay = 86'400'000;
constexpr qint64 msPerHour = 3'600'000;

// Zero-padded decimal the way "%0Nd" writes it: the sign counts toward the width.
QString padded(qint64 value, int width)
{
    // The magnitude goes through quint64 so that the lowest qint64 negates without overflow.
    const QString digits = QString::number(value < 0 ? 0 - quint64(value) : quint64(value));
    const int signWidth = value < 0 ? 1 : 0;
    // Example: padded(-5, 4) leaves 4 - 1 - 1 = 2 zeros, giving "-005".
    const QString zeros(qMax(0, width - signWidth - int(digits.size())), QLatin1Char('0'));
    return (value < 0 ? QStringLiteral("-") : QString()) + zeros + digits;
}

} // namespace

DayKey::DayKey(qint64 year, qint64 month, qint64 day)
    : year(year)
    , month(month)
    , day(day)
{
}

DayKey::DayKey(const QDateTime& moment, int dayStartHour, const Calendar& calendar)
{
    if (!moment.isValid()) {
        return;
    }
    const Calendar::WallTime wall = calendar.wallTime(moment);
    // Example: with day-start hour 4, a wall clock at 02:00 gives 7,200,000 - 14,400,000 =
    // -7,200,000 ms; floorDiv turns that into -1, so the key is the day before.
    const qint64 sinceDayStart = wall.msOfDay - qint64(dayStartHour) * msPerHour;
    *this = fromDayNumber(wall.day + floorDiv(sinceDayStart, msPerDay));
}

DayKey DayKey::fromDayNumber(qint64 dayNumber)
{
    const CivilDate::Date date = CivilDate::fromDayNumber(dayNumber);
    return DayKey(date.year, date.month, date.day);
}

bool DayKey::isValid() const
{
    return CivilDate::isValid(year, month, day);
}

qint64 DayKey::dayNumber() const
{
    return CivilDate::dayNumber(year, month, day);
}

QDateTime DayKey::date(const Calendar& calendar) const
{
    return start(12, calendar);
}

QDateTime DayKey::start(int dayStartHour, const Calendar& calendar) const
{
    if (!isValid()) {
        return distantPast();
    }
    // Calendar::moment resolves gaps and overlaps and is invalid for readings beyond QDateTime's
    // range.
    const QDateTime moment = calendar.moment(dayNumber(), qint64(dayStartHour) * msPerHour);
    return moment.isValid() ? moment : distantPast();
}

DayKey DayKey::adding(qint64 days) const
{
    // These are the ends of the range that isValid accepts. They are computed once.
    static const qint64 first = DayKey(-CivilDate::yearLimit, 1, 1).dayNumber();
    static const qint64 last = DayKey(CivilDate::yearLimit, 12, 31).dayNumber();
    qint64 number = 0;
    if (!isValid() || __builtin_add_overflow(dayNumber(), days, &number) || number < first ||
        number > last) {
        return *this;
    }
    return fromDayNumber(number);
}

int DayKey::weekday() const
{
    if (!isValid()) {
        return 0;
    }
    // 1970-01-01 was a Thursday (5).
    const qint64 n = dayNumber() + 4;
    // floorDiv keeps the result in 1 to 7 for days before 1970 too: day -1 gives n = 3, so 4
    // (Wednesday).
    return int(n - floorDiv(n, 7) * 7) + 1;
}

QString DayKey::description() const
{
    return padded(year, 4) + QLatin1Char('-') + padded(month, 2) + QLatin1Char('-') +
           padded(day, 2);
}

void DayKey::toJson(JsonWriter& json) const
{
    json.beginObject();
    json.member("day", day);
    json.member("month", month);
    json.member("year", year);
    json.endObject();
}

DayKey DayKey::fromJson(const JsonValue& value)
{
    const StrictJson::ObjectReader reader(value, QStringLiteral("day key"));
    return DayKey(reader.integer("year"), reader.integer("month"), reader.integer("day"));
}

QDateTime DayKey::distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

size_t qHash(const DayKey& key, size_t seed)
{
    // Hashes the same three fields that operator== compares, so equal keys hash alike.
    return qHashMulti(seed, key.year, key.month, key.day);
}

} // namespace pendril
