#pragma once

#include "platform/CalendarStore.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <functional>
#include <utility>

namespace pendril::test {

// A calendar store held in memory: the test sets the access status, the calendars and the
// events, answers the access request when it likes and reports changes by hand. Listing and
// searching run on the watcher's reading thread: the test changes the store only between reads,
// or while a hook holds a read.
class FakeCalendarStore : public CalendarStore {
public:
    struct Item {
        QString calendarId;
        Event event;
    };

    Authorization status = Authorization::notDetermined;
    QList<CalendarInfo> calendarList;
    // In the store's order.
    QList<Item> items;

    // Requests made, the answer of one still open, and the searches asked for.
    int requests = 0;
    std::function<void(bool)> openRequest;
    QList<std::pair<QDateTime, QDateTime>> searches;
    ChangeHandler changeHandler;
    // Runs on the reading thread at the end of each search, after the events were taken.
    std::function<void()> afterSearch;

    // Answers the open request, with the status the answer left behind.
    void answer(bool granted, Authorization statusAfter)
    {
        status = statusAfter;
        std::exchange(openRequest, {})(granted);
    }

    void reportChange() { changeHandler(); }

    Authorization authorizationStatus() const override { return status; }

    void requestFullAccess(std::function<void(bool granted)> done) override
    {
        ++requests;
        openRequest = std::move(done);
    }

    QList<CalendarInfo> calendars() override { return calendarList; }

    QList<Event> events(const QStringList& calendarIds, const QDateTime& from,
                        const QDateTime& to) override
    {
        searches.append({from, to});
        QList<Event> found;
        for (const Item& item : items) {
            if (calendarIds.contains(item.calendarId) && item.event.start >= from &&
                item.event.start < to) {
                found << item.event;
            }
        }
        if (afterSearch) {
            afterSearch();
        }
        return found;
    }

    void setChangeHandler(ChangeHandler handler) override { changeHandler = std::move(handler); }
};

} // namespace pendril::test
