/*
 * Writes and reads the fixed 20-character UTC form with hand-written digit code. Formatting splits
 * milliseconds into days and seconds of the day by floor division, so moments before 1970 land on
 * the right date, and CivilDate names the date. Parsing checks the separators at fixed positions,
 * reads each field as digits, rejects dates that do not exist, and rebuilds the moment in reverse.
 */
#include "core/time/IsoDate.h"

#include "core/base/IntegerMath.h"
#include "core/text/AsciiText.h"
#include "core/time/CivilDate.h"

namespace pendril::IsoDate {

namespace {

std::optional<int> digits(QByteArrayView text, qsizetype from, qsizetype count)
{
    // Callers read at most four digits, so the value stays below 10,000.
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

QDateTime wholeSeconds(const QDateTime& moment)
{
    // floorDiv rounds toward the past: -1,500 ms becomes second -2, not -1.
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
    // Example: -1 ms floors to second -1 and day -1, with second of day 86,399, which writes
    // 1969-12-31T23:59:59Z.
    const qint64 seconds = floorDiv(msecs, 1000);
    const qint64 days = floorDiv(seconds, 86'400);
    const qint64 secondOfDay = seconds - days * 86'400;
    const CivilDate::Date date = CivilDate::fromDayNumber(days);

    // Fills each width from the right, padding with leading zeros; it needs canFormat to keep
    // every value non-negative and the year within four digits.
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
    // No terminator is written; fromLatin1 takes the explicit length.
    char text[length];
    formatTo(moment, text);
    return QString::fromLatin1(text, length);
}

std::optional<QDateTime> parse(QByteArrayView text)
{
    // 0123456789012345678 9
    // 2025-03-14T09:30:05 Z
    if (text.size() != length || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z') {
        return std::nullopt;
    }
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2);
    const auto minute = digits(text, 14, 2);
    const auto second = digits(text, 17, 2);
    // Year 0 is refused, so that parse accepts only years that canFormat accepts.
    if (!year || !month || !day || !hour || !minute || !second || *year < 1) {
        return std::nullopt;
    }
    if (!CivilDate::isValid(*year, *month, *day) || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    const qint64 secondOfDay = *hour * 3600 + *minute * 60 + *second;
    // Example: 1970-01-02T00:00:01Z is day 1, so (86,400 + 1) × 1000 = 86,401,000 ms.
    return QDateTime::fromMSecsSinceEpoch(
        (CivilDate::dayNumber(*year, *month, *day) * 86'400 + secondOfDay) * 1000, Qt::UTC);
}

std::optional<QDateTime> parse(QStringView text)
{
    // When asciiBytes gives no bytes, parse gives none as well.
    const auto bytes = asciiBytes<length>(text);
    return bytes ? parse(QByteArrayView(bytes->data(), length)) : std::nullopt;
}

} // namespace pendril::IsoDate
