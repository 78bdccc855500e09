#pragma once

#include "core/base/IntegerMath.h"

#include <QtGlobal>

namespace pendril {

// Day arithmetic of the proleptic Gregorian calendar, in whole days since 1970-01-01, free of
// any type that reads or writes files so that the date readers and the day keys can share it.
namespace CivilDate {

struct Date {
    qint64 year = 1970;
    qint64 month = 1;
    qint64 day = 1;
};

// Far beyond any moment QDateTime can hold, and small enough that no day arithmetic overflows.
inline constexpr qint64 yearLimit = 1'000'000'000'000;

constexpr bool isLeapYear(qint64 year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// `month` must be 1 to 12.
constexpr qint64 daysInMonth(qint64 year, qint64 month)
{
    constexpr qint64 days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Whether the fields name a real date with a year within ±yearLimit.
constexpr bool isValid(qint64 year, qint64 month, qint64 day)
{
    return year >= -yearLimit && year <= yearLimit && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

// Days since 1970-01-01, counted in 400-year eras of years that begin in March; only
// meaningful for a valid date.
constexpr qint64 dayNumber(qint64 year, qint64 month, qint64 day)
{
    const qint64 y = year - (month <= 2 ? 1 : 0);
    const qint64 era = floorDiv(y, 400);
    const qint64 yearOfEra = y - era * 400;
    const qint64 dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + dayOfEra - 719'468;
}

// The date that many days after 1970-01-01 (the inverse of dayNumber).
constexpr Date fromDayNumber(qint64 dayNumber)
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
    return Date{yearOfEra + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

} // namespace CivilDate
} // namespace pendril
