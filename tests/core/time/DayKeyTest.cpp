/*
 * Checks DayKey, a year-month-day key whose day begins at a day-start hour rather than at
 * midnight. Built from a moment, it reads the wall clock through a Calendar and counts readings
 * before the start hour as the previous date. start gives the first moment of that hour on the
 * key's date, or the end of a gap, and date gives its noon. Day arithmetic, day numbers counted
 * from 1970-01-01 and weekdays are checked against QDate's Gregorian rules, along with the text,
 * order and JSON forms. Zones from test::calendar change at 02:00, at midnight, by half an hour,
 * and in the southern hemisphere.
 */
#include "core/time/DayKey.h"

#include "core/json/StrictJson.h"
#include "support/TestZones.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <limits>

using namespace pendril;

namespace {

// Reads an ISO 8601 text ending in "Z" as a UTC moment.
QDateTime utc(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// The moment of a wall-clock reading in the calendar's zone as Qt resolves it. The readings used
// here exist exactly once on their dates.
QDateTime local(const Calendar& calendar, QDate date, QTime time)
{
    return QDateTime(date, time, calendar.timeZone()).toUTC();
}

// Key text for failure messages.
std::string text(const DayKey& key)
{
    return key.description().toStdString();
}

// The day by definition: the local date, or the date before while the wall clock is still
// before the day-start hour.
DayKey expectedDay(const QDateTime& moment, int dayStartHour, const Calendar& calendar)
{
    // A reading of 03:59 with start hour 4 gives the previous date, and 04:00 gives the reading's
    // own date.
    const QDateTime wall = moment.toTimeZone(calendar.timeZone());
    const QDate date = wall.time().hour() < dayStartHour ? wall.date().addDays(-1) : wall.date();
    return DayKey(date.year(), date.month(), date.day());
}

} // namespace

TEST(DayKey, ADayBeginsAtTheDayStartHour)
{
    for (const char* zone : {"America/New_York", "Asia/Kolkata"}) {
        const Calendar calendar = test::calendar(zone);
        const QDate date(2025, 3, 15);
        // With start hour 4, 03:59:59 on March 15 still belongs to March 14. With start hour 0,
        // the key is simply the calendar date.
        EXPECT_EQ(DayKey(local(calendar, date, QTime(3, 59, 59)), 4, calendar),
                  DayKey(2025, 3, 14));
        EXPECT_EQ(DayKey(local(calendar, date, QTime(4, 0)), 4, calendar), DayKey(2025, 3, 15));
        EXPECT_EQ(DayKey(local(calendar, date, QTime(1, 30)), 4, calendar), DayKey(2025, 3, 14));
        EXPECT_EQ(DayKey(local(calendar, date, QTime(0, 0)), 0, calendar), DayKey(2025, 3, 15));
        EXPECT_EQ(DayKey(local(calendar, date, QTime(23, 59, 59)), 0, calendar),
                  DayKey(2025, 3, 15));
    }
    // The same moment is a different day in another zone.
    const QDateTime moment = utc("2025-03-14T23:00:00Z");
    // 23:00Z is 19:00 daylight time in New York on March 14, but 04:30 on March 15 in Kolkata
    // (UTC+5:30), which is past the start hour.
    EXPECT_EQ(DayKey(moment, 4, test::calendar("America/New_York")), DayKey(2025, 3, 14));
    EXPECT_EQ(DayKey(moment, 4, test::calendar("Asia/Kolkata")), DayKey(2025, 3, 15));
    // An invalid moment gives the 1970-01-01 key.
    EXPECT_EQ(DayKey(QDateTime(), 4, test::calendar("Asia/Kolkata")), DayKey(1970, 1, 1));
}

TEST(DayKey, DaylightSavingDaysChangeAtTheDayStartHourToo)
{
    const Calendar newYork = test::calendar("America/New_York");
    // Spring forward: 04:30 daylight time is after the day start although only three hours
    // have passed since midnight.
    EXPECT_EQ(DayKey(utc("2025-03-09T08:30:00Z"), 4, newYork), DayKey(2025, 3, 9));
    // 07:59:59Z is 03:59:59 daylight time, one second before the day starts.
    EXPECT_EQ(DayKey(utc("2025-03-09T07:59:59Z"), 4, newYork), DayKey(2025, 3, 8));
    // Fall back: 03:30 standard time is still before the day start although five hours have
    // passed since midnight.
    EXPECT_EQ(DayKey(utc("2025-11-02T08:30:00Z"), 4, newYork), DayKey(2025, 11, 1));
    // 09:00Z is 04:00 standard time, the first moment of November 2.
    EXPECT_EQ(DayKey(utc("2025-11-02T09:00:00Z"), 4, newYork), DayKey(2025, 11, 2));

    // Every quarter hour around the changes, in zones that change at 02:00, at local midnight
    // and by half an hour, for every day-start hour the settings allow.
    const struct {
        const char* zone;
        const char* from;
    } windows[] = {
        {"America/New_York", "2025-03-08T00:00:00Z"},
        {"America/New_York", "2025-11-01T00:00:00Z"},
        {"America/Santiago", "2024-04-05T00:00:00Z"},
        {"America/Santiago", "2024-09-06T00:00:00Z"},
        {"America/Havana", "2025-03-08T00:00:00Z"},
        {"America/Havana", "2025-11-01T00:00:00Z"},
        {"Australia/Lord_Howe", "2025-04-04T00:00:00Z"},
        {"Asia/Kolkata", "2025-03-08T00:00:00Z"},
    };
    // Each window covers four days at 15-minute steps for every start hour from 0 to 6, compared
    // against the definition in expectedDay.
    for (const auto& w : windows) {
        const Calendar calendar = test::calendar(w.zone);
        for (int hour = 0; hour <= 6; ++hour) {
            for (QDateTime m = utc(w.from); m < utc(w.from).addDays(4); m = m.addSecs(15 * 60)) {
                ASSERT_EQ(DayKey(m, hour, calendar), expectedDay(m, hour, calendar))
                    << w.zone << " hour " << hour << " at "
                    << m.toString(Qt::ISODate).toStdString();
            }
        }
    }
}

TEST(DayKey, StartAndNoonOfADay)
{
    const struct {
        const char* zone;
        DayKey day;
        int hour;
        const char* expected;
    } cases[] = {
        {"America/New_York", {2025, 3, 14}, 4, "2025-03-14T08:00:00Z"},
        {"America/New_York", {2025, 1, 14}, 4, "2025-01-14T09:00:00Z"},
        {"Asia/Kolkata", {2025, 3, 14}, 4, "2025-03-13T22:30:00Z"},
        // 02:00 does not exist on this day: the day begins where the gap ends, at 03:00.
        {"America/New_York", {2025, 3, 9}, 2, "2025-03-09T07:00:00Z"},
        // 01:00 happens twice: the day begins at the first.
        {"America/New_York", {2025, 11, 2}, 1, "2025-11-02T05:00:00Z"},
        // Midnight does not exist: the day begins at 01:00.
        {"America/Santiago", {2024, 9, 8}, 0, "2024-09-08T04:00:00Z"},
        {"America/Havana", {2025, 3, 9}, 0, "2025-03-09T05:00:00Z"},
        // Noon.
        {"America/New_York", {2025, 3, 9}, 12, "2025-03-09T16:00:00Z"},
        {"Asia/Kolkata", {2025, 3, 14}, 12, "2025-03-14T06:30:00Z"},
    };
    for (const auto& c : cases) {
        const Calendar calendar = test::calendar(c.zone);
        // In Kolkata, 04:00 on March 14 is 22:30Z on March 13, because the zone is UTC+5:30.
        EXPECT_EQ(c.day.start(c.hour, calendar), utc(c.expected)) << c.zone << " " << text(c.day);
        if (c.hour == 12) {
            // For the hour-12 rows the expected moment is also the key's noon, which is what date
            // returns.
            EXPECT_EQ(c.day.date(calendar), utc(c.expected)) << c.zone << " " << text(c.day);
        }
    }
    // A key that names no day has no moment.
    const Calendar calendar = test::calendar("America/New_York");
    // Keys that name no real day, such as February 29 of a common year, month 13 or a year beyond
    // QDateTime's range, give distantPast instead of a moment.
    EXPECT_EQ(DayKey(2025, 2, 29).start(4, calendar), DayKey::distantPast());
    EXPECT_EQ(DayKey(2025, 13, 1).date(calendar), DayKey::distantPast());
    EXPECT_EQ(DayKey(200'000'000'000, 1, 1).date(calendar), DayKey::distantPast());
    EXPECT_EQ(DayKey::distantPast(), utc("0001-01-01T00:00:00Z"));
}

TEST(DayKey, EachDayRunsFromItsStartToTheNextDaysStart)
{
    // Walking day by day across the changes neither skips nor repeats a day, and the moments
    // between one day's start and the next belong to that day.
    for (const char* zone : {"America/New_York", "America/Santiago", "America/Havana",
                             "Asia/Kolkata", "Australia/Lord_Howe"}) {
        const Calendar calendar = test::calendar(zone);
        for (int hour = 0; hour <= 6; ++hour) {
            DayKey day(2024, 1, 1);
            // 366 days of 2024 plus 365 of 2025 is 731, so after 732 steps the key is 2026-01-02.
            for (int i = 0; i < 732; ++i) {
                const DayKey next = day.adding(1);
                const QDateTime start = day.start(hour, calendar);
                const QDateTime end = next.start(hour, calendar);
                ASSERT_LT(start, end) << zone << " " << text(day);
                ASSERT_EQ(DayKey(start, hour, calendar), day) << zone << " " << text(day);
                // The last millisecond before the next day's start still belongs to this day, so
                // days follow each other with no gap and no overlap.
                ASSERT_EQ(DayKey(end.addMSecs(-1), hour, calendar), day)
                    << zone << " " << text(day);
                // Each day's noon maps back to the same key for every start hour from 0 to 6.
                ASSERT_EQ(DayKey(day.date(calendar), hour, calendar), day) << zone;
                day = next;
            }
            EXPECT_EQ(day, DayKey(2026, 1, 2));
        }
    }
}

TEST(DayKey, AddingDays)
{
    // 1900 is not a leap year and 2000 is, and 146097 days are exactly 400 Gregorian years. Year 0
    // exists between 1 and -1. A count that would overflow, or a key naming no day, leaves the key
    // as it was.
    const struct {
        DayKey from;
        qint64 days;
        DayKey expected;
    } cases[] = {
        {{2024, 12, 31}, 1, {2025, 1, 1}},
        {{2024, 2, 28}, 1, {2024, 2, 29}},
        {{2025, 3, 1}, -1, {2025, 2, 28}},
        {{1900, 2, 28}, 1, {1900, 3, 1}},
        {{2000, 2, 28}, 1, {2000, 2, 29}},
        {{2025, 3, 14}, 0, {2025, 3, 14}},
        {{2025, 3, 14}, 146'097, {2425, 3, 14}},
        {{1970, 1, 1}, -1, {1969, 12, 31}},
        {{1, 1, 1}, -1, {0, 12, 31}},
        {{2025, 1, 31}, 28, {2025, 2, 28}},
        // Keys that name no day, and results beyond the range of keys, stay where they are.
        {{2025, 2, 30}, 1, {2025, 2, 30}},
        {{2025, 0, 1}, 1, {2025, 0, 1}},
        {{2025, 3, 14}, std::numeric_limits<qint64>::max(), {2025, 3, 14}},
        {{2025, 3, 14}, std::numeric_limits<qint64>::min(), {2025, 3, 14}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.from.adding(c.days), c.expected) << text(c.from) << " + " << c.days;
    }
}

TEST(DayKey, DayNumbersFollowTheGregorianCalendar)
{
    // Julian day of 1970-01-01, so dayNumber compares as days since that date.
    const qint64 epoch = QDate(1970, 1, 1).toJulianDay();
    // Steps of 13 days, which is coprime with 7, reach every weekday from the first Gregorian date
    // onward.
    for (QDate date(1582, 10, 15); date < QDate(2500, 1, 1); date = date.addDays(13)) {
        const DayKey key(date.year(), date.month(), date.day());
        ASSERT_TRUE(key.isValid()) << text(key);
        ASSERT_EQ(key.dayNumber(), date.toJulianDay() - epoch) << text(key);
        ASSERT_EQ(DayKey::fromDayNumber(key.dayNumber()), key);
        // QDate numbers Monday 1 to Sunday 7, and % 7 + 1 maps these to Sunday 1 through Saturday
        // 7. For a Friday, 5 % 7 + 1 = 6, and a key naming no day gives 0.
        ASSERT_EQ(key.weekday(), date.dayOfWeek() % 7 + 1) << text(key);
    }
    EXPECT_EQ(DayKey(2025, 3, 14).weekday(), 6); // a Friday
    EXPECT_EQ(DayKey(2025, 2, 29).weekday(), 0);
    EXPECT_FALSE(DayKey(2025, 2, 29).isValid());
    EXPECT_TRUE(DayKey(2024, 2, 29).isValid());
    EXPECT_FALSE(DayKey(2025, 4, 31).isValid());
    EXPECT_FALSE(DayKey(2025, 12, 0).isValid());
}

TEST(DayKey, TextFormOrderAndJson)
{
    // The year is padded to four characters, counting a minus sign ("-005"), and the qint64
    // minimum is printed in full.
    const struct {
        DayKey key;
        const char* text;
    } cases[] = {
        {{2025, 3, 5}, "2025-03-05"},
        {{987, 12, 31}, "0987-12-31"},
        {{12345, 1, 1}, "12345-01-01"},
        {{-5, 1, 1}, "-005-01-01"},
        {{std::numeric_limits<qint64>::min(), 1, 1}, "-9223372036854775808-01-01"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.key.description(), QLatin1String(c.text));
    }

    // Keys order by year, then month, then day, and year -1 comes before year 0.
    EXPECT_LT(DayKey(2024, 12, 31), DayKey(2025, 1, 1));
    EXPECT_LT(DayKey(2025, 2, 28), DayKey(2025, 3, 1));
    EXPECT_LT(DayKey(-1, 12, 31), DayKey(0, 1, 1));

    const DayKey key(2025, 3, 14);
    // The JSON object holds day, month and year in alphabetical order, with a four-space indent
    // and a trailing newline. A missing day, a fractional day or a string year throws JsonError.
    EXPECT_EQ(StrictJson::encode(key),
              QByteArray("{\n    \"day\": 14,\n    \"month\": 3,\n    \"year\": 2025\n}\n"));
    EXPECT_EQ(DayKey::fromJson(StrictJson::decode(StrictJson::encode(key))), key);
    EXPECT_THROW(DayKey::fromJson(StrictJson::decode(R"({"year": 2025, "month": 3})")), JsonError);
    EXPECT_THROW(DayKey::fromJson(StrictJson::decode(R"({"year": 2025, "month": 3, "day": 1.5})")),
                 JsonError);
    EXPECT_THROW(DayKey::fromJson(StrictJson::decode(R"({"year": "2025", "month": 3, "day": 1})")),
                 JsonError);
}
