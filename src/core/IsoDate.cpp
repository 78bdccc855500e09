/*
 * Reads and writes moments in the fixed UTC form shown in parseText, digit by digit. Parsing
 * checks each separator and digit position, validates the date and the time, and builds the moment
 * from the Julian day number as milliseconds since the epoch. Formatting splits the milliseconds
 * into a day number and a second of the day with floor division, so moments before 1970 still land
 * on the right day. canFormat limits writing to years 1 through 9999, which keeps the year within
 * four digits.
 */
#include "IsoDate.h"

#include "DayKey.h"
#include "IntegerMath.h"

namespace pendril::IsoDate {

namespace {

constexpr qint64 julianDayOfEpoch = 2'440'588; // 1970-01-01

char16_t unitAt(QStringView text, qsizetype i)
{
    return text[i].unicode();
}

char16_t unitAt(QByteArrayView text, qsizetype i)
{
    return static_cast<unsigned char>(text[i]);
}

template <typename Text> std::optional<int> digits(Text text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t unit = unitAt(text, i);
        if (unit < u'0' || unit > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (unit - u'0');
    }
    return value;
}

template <typename Text> std::optional<QDateTime> parseText(Text text)
{
    // 0123456789012345678 9
    // 2025-03-14T09:30:05 Z
    const auto at = [&text](qsizetype i) { return unitAt(text, i); };
    if (text.size() != length || at(4) != u'-' || at(7) != u'-' || at(10) != u'T' ||
        at(13) != u':' || at(16) != u':' || at(19) != u'Z') {
        return std::nullopt;
    }
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2);
    const auto minute = digits(text, 14, 2);
    const auto second = digits(text, 17, 2);
    // Year 0000 is refused here. The QDate and QTime checks then reject out-of-range months, days
    // and times, such as 02-30 or 24:00:00.
    if (!year || !month || !day || !hour || !minute || !second || *year < 1) {
        return std::nullopt;
    }
    const QDate date(*year, *month, *day);
    if (!date.isValid() || !QTime::isValid(*hour, *minute, *second)) {
        return std::nullopt;
    }
    const qint64 secondOfDay = *hour * 3600 + *minute * 60 + *second;
    // Example: 1970-01-02T00:00:01Z has Julian day 2440589, one day past the epoch, which gives
    // (86400 + 1) * 1000 ms.
    return QDateTime::fromMSecsSinceEpoch(
        ((date.toJulianDay() - julianDayOfEpoch) * 86'400 + secondOfDay) * 1000, Qt::UTC);
}

} // namespace

QDateTime wholeSeconds(const QDateTime& moment)
{
    // Rounds toward the past, so -1500 ms becomes -2 s, not -1 s.
    return QDateTime::fromSecsSinceEpoch(floorDiv(moment.toMSecsSinceEpoch(), 1000), Qt::UTC);
}

bool canFormat(const QDateTime& moment)
{
    // 0001-01-01T00:00:00Z to 9999-12-31T23:59:59.999Z.
    constexpr qint64 first = -62'135'596'800'000;
    constexpr qint64 last = 253'402'300'799'999;
    if (!moment.isValid()) {
        return false;
    }
    const qint64 msecs = moment.toMSecsSinceEpoch();
    return msecs >= first && msecs <= last;
}

void formatTo(const QDateTime& moment, char* out)
{
    // Written digit by digit: the pattern-driven formatter costs more than the rest of a
    // session's encoding, and a long history writes tens of thousands of dates.
    const qint64 msecs = moment.toMSecsSinceEpoch();
    const qint64 seconds = floorDiv(msecs, 1000);
    const qint64 days = floorDiv(seconds, 86'400);
    // Example: -1 ms gives seconds -1, days -1 and secondOfDay 86399, which is written as
    // 1969-12-31T23:59:59Z.
    const qint64 secondOfDay = seconds - days * 86'400;
    const DayKey date = DayKey::fromDayNumber(days);

    // Fills width digits from right to left, then moves out past them. No terminator is written,
    // so callers pass the length themselves.
    const auto put = [&out](qint64 value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            out[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        out += width;
    };
    const auto mark = [&out](char separator) { *out++ = separator; };
    put(date.year, 4);
    mark('-');
    put(date.month, 2);
    mark('-');
    put(date.day, 2);
    mark('T');
    put(secondOfDay / 3600, 2);
    mark(':');
    put(secondOfDay / 60 % 60, 2);
    mark(':');
    put(secondOfDay % 60, 2);
    mark('Z');
}

QString format(const QDateTime& moment)
{
    char text[length];
    formatTo(moment, text);
    return QString::fromLatin1(text, length);
}

std::optional<QDateTime> parse(QStringView text)
{
    return parseText(text);
}

std::optional<QDateTime> parse(QByteArrayView text)
{
    return parseText(text);
}

} // namespace pendril::IsoDate
