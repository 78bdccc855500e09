/*
 * Wraps one QTimeZone, so that moments turn into local wall-clock times and dates, and dates back
 * into their first moment, all in that same zone.
 */
#include "Calendar.h"

#include <utility>

namespace pendril {

Calendar::Calendar(QTimeZone zone)
    : m_zone(std::move(zone))
{
}

Calendar Calendar::system()
{
    return Calendar(QTimeZone::systemTimeZone());
}

QDateTime Calendar::local(const QDateTime& moment) const
{
    return moment.toTimeZone(m_zone);
}

QDate Calendar::date(const QDateTime& moment) const
{
    return local(moment).date();
}

QDateTime Calendar::startOfDay(QDate date) const
{
    return date.startOfDay(m_zone);
}

} // namespace pendril
