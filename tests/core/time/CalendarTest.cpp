#include "core/time/Calendar.h"

#include "support/TestZones.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <limits>

using namespace pendril;

namespace {

constexpr qint64 msPerDay = 86'400'000;
constexpr qint64 msPerHour = 3'600'000;

QDateTime utc(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// The wall-clock reading Qt's own conversion gives.
Calendar::WallTime qtWallTime(const QDateTime& moment, const QTimeZone& zone)
{
    const QDateTime local = moment.toTimeZone(zone);
    return Calendar::WallTime{local.date().toJulianDay() - QDate(1970, 1, 1).toJulianDay(),
                              local.time().msecsSinceStartOfDay()};
}

// Zones with a change at 02:00, at local midnight (both directions), a half-hour offset with
// no change, a half-hour change, and the southern hemisphere.
const char* const zones[] = {"America/New_York",
                             "America/Santiago",
                             "America/Havana",
                             "Asia/Kolkata",
                             "Australia/Lord_Howe",
                             "Europe/Berlin",
                             "UTC"};

} // namespace

TEST(Calendar, WallTimeAgreesWithTheZoneDatabase)
{
    const QDateTime from = utc("2024-01-01T00:00:00Z");
    const QDateTime to = utc("2026-01-01T00:00:00Z");
    for (const char* id : zones) {
        const Calendar calendar = test::calendar(id);
        // Right at every change of two years and a millisecond to either side...
        QList<QDateTime> moments;
        for (const auto& transition : calendar.timeZone().transitions(from, to)) {
            for (const qint64 ms : {-1, 0, 1}) {
                moments.append(transition.atUtc.addMSecs(ms));
            }
        }
        // ...every 53 minutes in between, twice so that the second pass answers from the
        // cache alone, and far from the cached spans in both directions.
        for (int pass = 0; pass < 2; ++pass) {
            for (QDateTime m = from; m < to; m = m.addSecs(53 * 60)) {
                moments.append(m);
            }
        }
        moments.append(utc("1950-06-01T12:00:00Z"));
        moments.append(utc("2090-01-15T03:00:00Z"));
        for (const QDateTime& m : moments) {
            ASSERT_EQ(calendar.wallTime(m), qtWallTime(m, calendar.timeZone()))
                << id << " " << m.toString(Qt::ISODateWithMs).toStdString();
        }
    }
}

TEST(Calendar, MomentOfAWallClockReadingIsItsFirstOccurrence)
{
    for (const char* id : zones) {
        const Calendar calendar = test::calendar(id);
        for (QDateTime m = utc("2024-01-01T00:00:00Z"); m < utc("2026-01-01T00:00:00Z");
             m = m.addSecs(17 * 60)) {
            const Calendar::WallTime wall = calendar.wallTime(m);
            const QDateTime first = calendar.moment(wall.day, wall.msOfDay);
            ASSERT_EQ(calendar.wallTime(first), wall) << id << " " << m.toString().toStdString();
            // Only in a fall-back overlap, at most an hour back, does an earlier moment show
            // the same reading.
            ASSERT_LE(first, m);
            ASSERT_LE(first.msecsTo(m), msPerHour);
        }
    }
}

TEST(Calendar, ReadingsInGapsAndOverlaps)
{
    const QDate epoch(1970, 1, 1);
    const auto dayOf = [&](QDate date) { return epoch.daysTo(date); };
    const struct {
        const char* zone;
        QDate date;
        qint64 msOfDay;
        const char* expected;
    } cases[] = {
        // Spring forward at 02:00: the skipped half hour begins at 03:00.
        {"America/New_York", {2025, 3, 9}, 2 * msPerHour + 30 * 60'000, "2025-03-09T07:00:00Z"},
        // Fall back at 02:00: 01:30 is shown twice, first in daylight time.
        {"America/New_York", {2025, 11, 2}, msPerHour + 30 * 60'000, "2025-11-02T05:30:00Z"},
        // Midnight skipped: the day starts at 01:00.
        {"America/Santiago", {2024, 9, 8}, 0, "2024-09-08T04:00:00Z"},
        {"America/Havana", {2025, 3, 9}, 0, "2025-03-09T05:00:00Z"},
        // The hour before midnight shown twice (Santiago) or the first hour after it (Havana).
        {"America/Santiago", {2024, 4, 6}, 23 * msPerHour, "2024-04-07T02:00:00Z"},
        {"America/Havana", {2025, 11, 2}, 0, "2025-11-02T04:00:00Z"},
        // Half-hour offset; readings past the day carry into the next.
        {"Asia/Kolkata", {2025, 3, 14}, 4 * msPerHour, "2025-03-13T22:30:00Z"},
        {"Asia/Kolkata", {2025, 3, 14}, 28 * msPerHour, "2025-03-14T22:30:00Z"},
        {"Asia/Kolkata", {2025, 3, 14}, -msPerHour, "2025-03-13T17:30:00Z"},
    };
    for (const auto& c : cases) {
        const Calendar calendar = test::calendar(c.zone);
        EXPECT_EQ(calendar.moment(dayOf(c.date), c.msOfDay), utc(c.expected))
            << c.zone << " " << c.date.toString().toStdString();
    }
}

TEST(Calendar, InvalidInputsStayDefined)
{
    const Calendar calendar = test::calendar("America/New_York");
    // An invalid moment reads as the epoch.
    EXPECT_EQ(calendar.wallTime(QDateTime()), calendar.wallTime(utc("1970-01-01T00:00:00Z")));
    // Readings beyond what QDateTime can hold give no moment instead of overflowing.
    EXPECT_FALSE(calendar.moment(std::numeric_limits<qint64>::max() / msPerDay, 0).isValid());
    EXPECT_FALSE(calendar.moment(0, std::numeric_limits<qint64>::min()).isValid());
    // An invalid zone counts as UTC.
    const Calendar none{QTimeZone()};
    EXPECT_EQ(none.wallTime(utc("1970-01-02T01:00:00Z")), (Calendar::WallTime{1, msPerHour}));
    EXPECT_EQ(none.moment(0, msPerHour), utc("1970-01-01T01:00:00Z"));
    // Copies share the cache but answer alike.
    const Calendar copy = calendar;
    EXPECT_EQ(copy.wallTime(utc("1970-01-02T01:00:00Z")), (Calendar::WallTime{0, 20 * msPerHour}));
    EXPECT_EQ(copy, calendar);
}
