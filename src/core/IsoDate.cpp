#include "IsoDate.h"

#include "IntegerMath.h"


namespace pendril::IsoDate {

namespace {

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
    return wholeSeconds(moment).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'"));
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
