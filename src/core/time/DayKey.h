#pragma once

#include "core/time/Calendar.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <compare>
#include <cstddef>

namespace pendril {

class JsonValue;
class JsonWriter;

// One calendar day as the statistics count it: a day begins at the user's day-start hour, not at
// midnight, so late-night focus counts toward the day before.
struct DayKey {
    qint64 year = 1970;
    qint64 month = 1;
    qint64 day = 1;

    DayKey() = default;
    DayKey(qint64 year, qint64 month, qint64 day);

    // The day the moment belongs to: its local date, or the date before when the wall clock
    // shows an earlier time of day than the day-start hour. Going by the wall clock (rather than
    // shifting the moment back by elapsed hours) keeps the change of day at the day-start hour on
    // daylight-saving days too. An invalid moment gives 1970-01-01.
    DayKey(const QDateTime& moment, int dayStartHour, const Calendar& calendar);

    // The day with the given number of days since 1970-01-01 (proleptic Gregorian calendar).
    static DayKey fromDayNumber(qint64 dayNumber);

    // Whether the three fields name a real date (years within a range far beyond any moment
    // QDateTime can hold, so that day arithmetic cannot overflow).
    bool isValid() const;

    // Days since 1970-01-01; only meaningful for a valid key.
    qint64 dayNumber() const;

    // Noon of the day; distantPast() for a key that names no representable day.
    QDateTime date(const Calendar& calendar) const;

    // The moment the day begins: the day at the day-start hour. When the clock skips that hour
    // (a daylight-saving gap) the day begins where the gap ends; when it shows it twice, at the
    // first. distantPast() for a key that names no representable day.
    QDateTime start(int dayStartHour, const Calendar& calendar) const;

    // The day that many days later (earlier when negative); the same day when the result would
    // not be a valid key. Steps by date arithmetic, so it always moves by exactly that many days.
    DayKey adding(qint64 days) const;

    // 1 for Sunday to 7 for Saturday; 0 for an invalid key.
    int weekday() const;

    // "2025-03-05": at least four digits of year, two of month and two of day.
    QString description() const;

    void toJson(JsonWriter& json) const;
    // Throws JsonError when a member is missing or not an integer.
    static DayKey fromJson(const JsonValue& value);

    // The fallback moment of a day the calendar cannot name: 0001-01-01 00:00 UTC.
    static QDateTime distantPast();

    friend bool operator==(const DayKey&, const DayKey&) = default;
    friend auto operator<=>(const DayKey&, const DayKey&) = default;
};

size_t qHash(const DayKey& key, size_t seed = 0);

} // namespace pendril
