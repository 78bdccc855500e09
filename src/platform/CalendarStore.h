#pragma once

#include "core/storage/Defaults.h"
#include "core/time/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace pendril {

// The user's calendars as the program reads them: never written, only listed and searched for
// events in a time window. Listing and searching may take long, so they may run on a thread of
// the caller's choosing, one call at a time; everything else runs on the main thread.
class CalendarStore {
public:
    enum class Authorization { notDetermined, restricted, denied, fullAccess, writeOnly };

    // How the user answered an invitation.
    enum class Participation { pending, accepted, declined, tentative, delegated, other };

    // One calendar. The id stays the same from one run to the next.
    struct CalendarInfo {
        QString id;
        QString title;
        // The title of the calendar's account; "" when it has none.
        QString source;

        friend bool operator==(const CalendarInfo&, const CalendarInfo&) = default;
    };

    // One occurrence of an event: a recurring event gives one per instance.
    struct Event {
        // As stored: may be empty.
        QString title;
        QDateTime start;
        bool allDay = false;
        bool cancelled = false;
        // Marked as free time (transparent).
        bool free = false;
        // The answer of the first attendee who is the user; none when the user is not among
        // the attendees (or the event has none).
        std::optional<Participation> userParticipation;

        friend bool operator==(const Event&, const Event&) = default;
    };

    using ChangeHandler = std::function<void()>;

    virtual ~CalendarStore() = default;

    virtual Authorization authorizationStatus() const = 0;

    // Asks for full access; `done` gets the answer, perhaps before this returns. An error
    // answers false.
    virtual void requestFullAccess(std::function<void(bool granted)> done) = 0;

    // The calendars in the store's own order.
    virtual QList<CalendarInfo> calendars() = 0;

    // The occurrences in the named calendars that start at or after `from` and before `to`,
    // in the store's order: calendars as sortCalendars() orders them, then by item, then by
    // start. Ids the store does not know are ignored.
    virtual QList<Event> events(const QStringList& calendarIds, const QDateTime& from,
                                const QDateTime& to) = 0;

    // Called on the main thread after the calendars or their events changed; the store starts
    // watching once a handler is set.
    virtual void setChangeHandler(ChangeHandler handler) = 0;

    // Where the store looks for calendars, for the user to find it; empty when there is no such
    // place to name.
    virtual QString location() const { return {}; }

    // Asks a listing or search under way to end soon with what it has, for good: the caller is
    // going. Any thread.
    virtual void stopReading() {}

protected:
    CalendarStore() = default;
    CalendarStore(const CalendarStore&) = default;
    CalendarStore& operator=(const CalendarStore&) = default;
};

// Sorts stably by source, then by title, each in code-point order of the canonical form, so
// the list reads the same in every locale.
void sortCalendars(QList<CalendarStore::CalendarInfo>& calendars);

// The user's calendars on this system. `defaults` gives the user's own calendar addresses
// (the list "calendarUserAddresses"), which tell which attendee is the user; `local` is the
// zone of times without one.
std::unique_ptr<CalendarStore> makeSystemCalendarStore(const Defaults& defaults, Calendar local);

} // namespace pendril
