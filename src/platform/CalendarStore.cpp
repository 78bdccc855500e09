/*
 * Orders calendar lists by source, then by title, comparing canonical forms by code point so every
 * locale gets the same order.
 */
#include "CalendarStore.h"

#include "core/text/TextRules.h"

#include <algorithm>

namespace pendril {

void sortCalendars(QList<CalendarStore::CalendarInfo>& calendars)
{
    // Being stable, the sort keeps the store's order for calendars whose canonical source and
    // title both match, such as two calendars of one account with the same title.
    std::stable_sort(
        calendars.begin(), calendars.end(),
        [](const CalendarStore::CalendarInfo& a, const CalendarStore::CalendarInfo& b) {
            const QString aSource = TextRules::canonical(a.source);
            const QString bSource = TextRules::canonical(b.source);
            if (aSource != bSource) {
                return TextRules::codePointLess(aSource, bSource);
            }
            return TextRules::codePointLess(TextRules::canonical(a.title),
                                            TextRules::canonical(b.title));
        });
}

} // namespace pendril
