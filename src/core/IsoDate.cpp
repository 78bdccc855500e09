#include "IsoDate.h"

#include "IntegerMath.h"


namespace pendril::IsoDate {

namespace {

constexpr qint64 julianDayOfEpoch = 2'440'588; // 1970-01-01

std::optional<int> digits(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < u'0' || unit > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (unit - u'0');
    }
    return value;
}

} // namespace

QDateTime wholeSeconds(const QDateTime& moment)
{
    return QDateTime::fromSecsSinceEpoch(floorDiv(moment.toMSecsSinceEpoch(), 1000), Qt::UTC);
}

bool canFormat(const QDateTime& moment)
{
    if (!moment.isValid()) {
        return false;
    }
    const int year = wholeSeconds(moment).date().year();
    return year >= 1 && year <= 9999;
}

QString format(const QDateTime& moment)
{
    // Written digit by digit: the pattern-driven formatter costs more than the rest of a
    // session's encoding, and a long history writes tens of thousands of dates.
    const qint64 msecs = moment.toMSecsSinceEpoch();
    const qint64 seconds = msecs / 1000 - (msecs % 1000 < 0 ? 1 : 0);
    const qint64 days = seconds / 86'400 - (seconds % 86'400 < 0 ? 1 : 0);
    const qint64 secondOfDay = seconds - days * 86'400;
    int year = 0;
    int month = 0;
    int day = 0;
    QDate::fromJulianDay(days + julianDayOfEpoch).getDate(&year, &month, &day);

    QString text(20, Qt::Uninitialized);
    QChar* out = text.data();
    const auto put = [&out](qint64 value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            out[i] = QChar(u'0' + static_cast<char16_t>(value % 10));
            value /= 10;
        }
        out += width;
    };
    const auto mark = [&out](char16_t separator) { *out++ = QChar(separator); };
    put(year, 4);
    mark(u'-');
    put(month, 2);
    mark(u'-');
    put(day, 2);
    mark(u'T');
    put(secondOfDay / 3600, 2);
    mark(u':');
    put(secondOfDay / 60 % 60, 2);
    mark(u':');
    put(secondOfDay % 60, 2);
    mark(u'Z');
    return text;
}

std::optional<QDateTime> parse(QStringView text)
{
    // 0123456789012345678 9
    // 2025-03-14T09:30:05 Z
    if (text.size() != 20 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' ||
        text[13] != u':' || text[16] != u':' || text[19] != u'Z') {
        return std::nullopt;
    }
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2);
    const auto minute = digits(text, 14, 2);
    const auto second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second || *year < 1) {
        return std::nullopt;
    }
    const QDate date(*year, *month, *day);
    const QTime time(*hour, *minute, *second);
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    return QDateTime(date, time, Qt::UTC);
}

} // namespace pendril::IsoDate
