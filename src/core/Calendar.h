#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

namespace pendril {

// The time zone in which days are counted; injected wherever a rule depends on the day.
class Calendar {
public:
    explicit Calendar(QTimeZone zone);

    // The user's current zone.
    static Calendar system();

    const QTimeZone& timeZone() const { return m_zone; }

    // The moment as wall-clock time in this zone.
    QDateTime local(const QDateTime& moment) const;

    // The local date of the moment.
    QDate date(const QDateTime& moment) const;

    // The first moment of the local date (after a daylight-saving gap at midnight, the gap's end).
    QDateTime startOfDay(QDate date) const;

    friend bool operator==(const Calendar& a, const Calendar& b) { return a.m_zone == b.m_zone; }

private:
    QTimeZone m_zone;
};

} // namespace pendril
