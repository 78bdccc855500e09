#pragma once

#include "core/time/Clock.h"
#include "platform/CalendarStore.h"
#include "platform/Scheduler.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace pendril {

class AppSettings;

// Knows the user's next time-blocking calendar event within the next three hours, whether the
// calendars may be read, and the list of calendars. It only reads the calendar store.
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
    // Sorted by account, then title; empty until the watcher has connected to the store.
    const QList<CalendarInfo>& calendars() const { return m_calendars; }

    // Asks for access when the user was never asked, then connects when it is granted. The
    // answer may come later.
    void enable();
    // Recomputes the next event and the refresh just after its start; connects first when the
    // watcher has not connected yet.
    void refresh();
    // Forgets the next event and the scheduled refresh.
    void stop();

    // Whether an event keeps the user busy: not all-day, not cancelled, not free, not declined.
    static bool blocksTime(const CalendarStore::Event& event);

signals:
    void nextEventChanged();
    void hasAccessChanged();
    void accessDeniedChanged();
    void calendarsChanged();

private:
    void connectStore();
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
    bool m_connected = false;
    bool m_observing = false;
    std::optional<Scheduler::Token> m_refreshTask;
};

} // namespace pendril
