#include "core/time/DayKey.h"

#include "core/base/IntegerMath.h"
#include "core/json/StrictJson.h"

#include <QHashFunctions>

namespace pendril {

namespace {

constexpr qint64 msPerDay = 86'400'000;
constexpr qint64 msPerHour = 3'600'000;
// Far beyond any moment QDateTime can hold, and small enough that no day arithmetic overflows.
constexpr qint64 yearLimit = 1'000'000'000'000;

bool isLeapYear(qint64 year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

qint64 daysInMonth(qint64 year, qint64 month)
{
    static constexpr qint64 days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Zero-padded decimal the way "%0Nd" writes it: the sign counts toward the width.
QString padded(qint64 value, int width)
{
    const QString digits = QString::number(value < 0 ? 0 - quint64(value) : quint64(value));
    const int signWidth = value < 0 ? 1 : 0;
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
    const qint64 sinceDayStart = wall.msOfDay - qint64(dayStartHour) * msPerHour;
    *this = fromDayNumber(wall.day + floorDiv(sinceDayStart, msPerDay));
}

// Civil-from-days over the proleptic Gregorian calendar, counted in 400-year eras.
DayKey DayKey::fromDayNumber(qint64 dayNumber)
{
    const qint64 z = dayNumber + 719'468; // days since 0000-03-01
    const qint64 era = floorDiv(z, 146'097);
    const qint64 dayOfEra = z - era * 146'097;
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1'460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 shiftedMonth = (5 * dayOfYear + 2) / 153; // March is 0
    const qint64 d = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const qint64 m = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    return DayKey(yearOfEra + era * 400 + (m <= 2 ? 1 : 0), m, d);
}

bool DayKey::isValid() const
{
    return year >= -yearLimit && year <= yearLimit && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

qint64 DayKey::dayNumber() const
{
    const qint64 y = year - (month <= 2 ? 1 : 0); // years that begin in March
    const qint64 era = floorDiv(y, 400);
    const qint64 yearOfEra = y - era * 400;
    const qint64 dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + dayOfEra - 719'468;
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
    const QDateTime moment = calendar.moment(dayNumber(), qint64(dayStartHour) * msPerHour);
    return moment.isValid() ? moment : distantPast();
}

DayKey DayKey::adding(qint64 days) const
{
    static const qint64 first = DayKey(-yearLimit, 1, 1).dayNumber();
    static const qint64 last = DayKey(yearLimit, 12, 31).dayNumber();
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
    return qHashMulti(seed, key.year, key.month, key.day);
}

} // namespace pendril
