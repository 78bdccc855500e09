#pragma once

#include "core/time/Clock.h"
#include "platform/CalendarStore.h"
#include "platform/Scheduler.h"
#include "core/base/SerialQueue.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pendril {

class AppSettings;

// Knows the user's next time-blocking calendar event within the next three hours, whether the
// calendars may be read, and the list of calendars. It only reads the calendar store, and reads
// it on a thread of its own: calendar files come from other people and may take long, and
// nothing on the main thread waits for them. One read runs at a time; requests made meanwhile
// give one more read, and the answer of a read that a newer request overtook is dropped.
class CalendarWatcher : public QObject {
    Q_OBJECT

public:
    // The next event as the program shows it: the title is "Event" when the event has none.
    struct Event {
        QString title;
        QDateTime start;

        friend bool operator==(const Event&, const Event&) = default;
    };

    using CalendarInfo = CalendarStore::CalendarInfo;

    static constexpr qint64 lookAheadSeconds = 10800;

    // Connects at once when the calendar is on and access was granted, and asks for access on
    // a later turn of the event loop when it was never asked. `settings` and `scheduler` must
    // outlive this object.
    CalendarWatcher(AppSettings& settings, std::unique_ptr<CalendarStore> store,
                    Scheduler& scheduler, Clock clock, QObject* parent = nullptr);
    ~CalendarWatcher() override;

    const std::optional<Event>& nextEvent() const { return m_nextEvent; }
    bool hasAccess() const { return m_hasAccess; }
    bool accessDenied() const { return m_accessDenied; }
    // Sorted by account, then title; empty until the watcher has connected to the store and
    // listed the calendars.
    const QList<CalendarInfo>& calendars() const { return m_calendars; }
    // Whether the calendars have been listed, so that an empty list means there are none.
    bool hasListed() const { return m_listed; }
    // Where the store looks for calendars; empty when it names no place.
    QString location() const { return m_store->location(); }
    // A read of the store is under way.
    bool isReading() const { return m_reading; }

    // Asks for access when the user was never asked, then connects when it is granted. The
    // answer may come later.
    void enable();
    // Recomputes the next event and the refresh just after its start, connecting first when the
    // watcher has not connected yet. The answer comes later, from the read this asks for.
    void refresh();
    // Runs `done` on the main thread once the answer to the latest request has come: at once
    // when no read is under way.
    void afterRefresh(std::function<void()> done);
    // Forgets the next event and the scheduled refresh, and stops watching the store.
    void stop();

    // Whether an event keeps the user busy: not all-day, not cancelled, not free, not declined.
    static bool blocksTime(const CalendarStore::Event& event);

signals:
    void nextEventChanged();
    void hasAccessChanged();
    void accessDeniedChanged();
    void calendarsChanged();

private:
    struct Read;
    struct Answer;

    void connectStore();
    void requestRead();
    void startRead();
    void finish(const Answer& answer);
    void finishEnabling(bool granted);
    void scheduleRefresh(const std::optional<QDateTime>& at);
    void setNextEvent(const std::optional<Event>& event);
    void setHasAccess(bool on);
    void setAccessDenied(bool on);

    AppSettings& m_settings;
    std::unique_ptr<CalendarStore> m_store;
    Scheduler& m_scheduler;
    Clock m_clock;
    std::optional<Event> m_nextEvent;
    bool m_hasAccess = false;
    bool m_accessDenied = false;
    QList<CalendarInfo> m_calendars;
    bool m_listed = false;
    bool m_connected = false;
    bool m_observing = false;
    std::optional<Scheduler::Token> m_refreshTask;
    // The latest request, whether a read runs, and whether a request came while it ran.
    quint64 m_requested = 0;
    bool m_reading = false;
    bool m_readAgain = false;
    QList<std::function<void()>> m_waiting;
    SerialQueue m_worker{"pendril.calendar", SerialQueue::StopPolicy::dropPending};
};

} // namespace pendril
