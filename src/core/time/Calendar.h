#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <memory>

namespace pendril {

// The time zone in which days are counted; injected wherever a rule depends on the day.
// Copies share a cache of the zone's offset spans, so converting many moments (a whole history)
// asks the zone database only once per daylight-saving change instead of once per moment.
class Calendar {
public:
    // A reading of the zone's wall clock: whole days since 1970-01-01 and milliseconds since that
    // day's midnight (0 to 86,399,999).
    struct WallTime {
        qint64 day = 0;
        qint64 msOfDay = 0;

        friend bool operator==(const WallTime&, const WallTime&) = default;
    };

    explicit Calendar(QTimeZone zone);

    // The user's current zone.
    static Calendar system();

    const QTimeZone& timeZone() const { return m_zone; }

    // The moment as wall-clock time in this zone.
    QDateTime local(const QDateTime& moment) const;

    // The local date of the moment.
    QDate date(const QDateTime& moment) const;

    // What the wall clock shows at the moment; an invalid moment reads as the epoch, and an
    // invalid zone counts as UTC.
    WallTime wallTime(const QDateTime& moment) const;

    // The first moment (in UTC) at which the wall clock shows the given reading; msOfDay may lie
    // outside one day and carries over. A reading that the clock skips (a daylight-saving gap)
    // gives the end of the gap. Invalid when the reading lies beyond what QDateTime can hold.
    QDateTime moment(qint64 day, qint64 msOfDay) const;

    friend bool operator==(const Calendar& a, const Calendar& b) { return a.m_zone == b.m_zone; }

private:
    class OffsetSpans;

    QTimeZone m_zone;
    std::shared_ptr<OffsetSpans> m_spans;
};

} // namespace pendril
