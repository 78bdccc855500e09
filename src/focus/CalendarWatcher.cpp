#include "CalendarWatcher.h"

#include "settings/AppSettings.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <utility>

namespace pendril {
namespace {

bool isDenied(CalendarStore::Authorization status)
{
    return status == CalendarStore::Authorization::restricted ||
           status == CalendarStore::Authorization::denied ||
           status == CalendarStore::Authorization::writeOnly;
}

} // namespace

// What one read is asked, taken on the main thread when it starts.
struct CalendarWatcher::Read {
    quint64 number = 0;
    QDateTime now;
    // Whether to search for the next event, or only to list the calendars.
    bool search = false;
    QSet<QString> ignored;
};

// What one read found.
struct CalendarWatcher::Answer {
    quint64 number = 0;
    QList<CalendarInfo> calendars;
    bool search = false;
    // At least one calendar counted, so the store was searched.
    bool searched = false;
    std::optional<Event> next;
};

CalendarWatcher::CalendarWatcher(AppSettings& settings, std::unique_ptr<CalendarStore> store,
                                 Scheduler& scheduler, Clock clock, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_store(std::move(store))
    , m_scheduler(scheduler)
    , m_clock(std::move(clock))
{
    const CalendarStore::Authorization status = m_store->authorizationStatus();
    m_hasAccess = status == CalendarStore::Authorization::fullAccess;
    m_accessDenied = isDenied(status);
    if (!m_settings.calendarEnabled()) {
        return;
    }
    if (m_hasAccess) {
        connectStore();
    } else if (status == CalendarStore::Authorization::notDetermined) {
        m_scheduler.schedule(0, this, [this] { enable(); });
    }
}

CalendarWatcher::~CalendarWatcher()
{
    // A read under way ends soon with what it has, and its answer is never delivered.
    m_store->stopReading();
    m_worker.stop();
    // The store may report a change while it is being destroyed; nothing must reach back here.
    if (m_observing) {
        m_store->setChangeHandler({});
    }
    if (m_refreshTask) {
        m_scheduler.cancel(*m_refreshTask);
    }
}

void CalendarWatcher::enable()
{
    const CalendarStore::Authorization status = m_store->authorizationStatus();
    if (status != CalendarStore::Authorization::notDetermined) {
        // A user who refused once is not asked again.
        finishEnabling(status == CalendarStore::Authorization::fullAccess);
        return;
    }
    const QPointer<CalendarWatcher> self(this);
    m_store->requestFullAccess([self](bool granted) {
        if (self) {
            self->finishEnabling(granted);
        }
    });
}

void CalendarWatcher::finishEnabling(bool granted)
{
    setHasAccess(granted);
    if (granted) {
        setAccessDenied(false);
        connectStore();
        return;
    }
    // Still undetermined after asking counts as refused here.
    const CalendarStore::Authorization status = m_store->authorizationStatus();
    setAccessDenied(isDenied(status) || status == CalendarStore::Authorization::notDetermined);
}

void CalendarWatcher::connectStore()
{
    m_connected = true;
    if (!m_observing) {
        m_observing = true;
        const QPointer<CalendarWatcher> self(this);
        m_store->setChangeHandler([self] {
            if (self) {
                self->connectStore();
            }
        });
    }
    // The read lists the calendars, then looks for the next event.
    requestRead();
}

void CalendarWatcher::refresh()
{
    if (!m_settings.calendarEnabled() || !m_hasAccess) {
        setNextEvent(std::nullopt);
        return;
    }
    if (!m_connected) {
        connectStore();
        return;
    }
    requestRead();
}

void CalendarWatcher::afterRefresh(std::function<void()> done)
{
    if (m_reading) {
        m_waiting << std::move(done);
    } else {
        done();
    }
}

void CalendarWatcher::requestRead()
{
    ++m_requested;
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    startRead();
}

void CalendarWatcher::startRead()
{
    m_reading = true;
    m_readAgain = false;
    Read read;
    read.number = m_requested;
    read.now = m_clock();
    read.search = m_settings.calendarEnabled() && m_hasAccess;
    const QStringList& ignored = m_settings.ignoredCalendarIDs();
    read.ignored = QSet<QString>(ignored.begin(), ignored.end());
    // The store outlives the worker, which the destructor stops first.
    m_worker.post([this, store = m_store.get(), read](const std::atomic<bool>& cancelled) {
        Answer answer;
        answer.number = read.number;
        answer.search = read.search;
        answer.calendars = store->calendars();
        sortCalendars(answer.calendars);
        QStringList candidates;
        for (const CalendarInfo& calendar : answer.calendars) {
            if (!read.ignored.contains(calendar.id)) {
                candidates << calendar.id;
            }
        }
        if (read.search && !candidates.isEmpty() && !cancelled) {
            answer.searched = true;
            std::optional<CalendarStore::Event> next;
            for (const CalendarStore::Event& event :
                 store->events(candidates, read.now, read.now.addSecs(lookAheadSeconds))) {
                // An event already under way never counts; on equal starts the store's first
                // wins.
                if (event.start > read.now && blocksTime(event) &&
                    (!next || event.start < next->start)) {
                    next = event;
                }
            }
            if (next) {
                answer.next = Event{next->title.isEmpty() ? QStringLiteral("Event") : next->title,
                                    next->start};
            }
        }
        QMetaObject::invokeMethod(
            this, [this, answer = std::move(answer)] { finish(answer); }, Qt::QueuedConnection);
    });
}

void CalendarWatcher::finish(const Answer& answer)
{
    m_reading = false;
    if (m_readAgain) {
        startRead();
    }
    if (answer.number != m_requested) {
        // A newer request overtook this read.
        return;
    }
    if (!m_listed || answer.calendars != m_calendars) {
        m_listed = true;
        m_calendars = answer.calendars;
        emit calendarsChanged();
    }
    if (!m_settings.calendarEnabled() || !m_hasAccess) {
        setNextEvent(std::nullopt);
    } else if (answer.searched) {
        setNextEvent(answer.next);
        scheduleRefresh(answer.next ? std::optional(answer.next->start) : std::nullopt);
    } else if (answer.search) {
        // Every calendar is ignored.
        setNextEvent(std::nullopt);
    }
    for (const std::function<void()>& done : std::exchange(m_waiting, {})) {
        done();
    }
}

void CalendarWatcher::stop()
{
    if (m_refreshTask) {
        m_scheduler.cancel(*m_refreshTask);
        m_refreshTask.reset();
    }
    // Off, the calendars are not watched: no sync and no change beside them wakes the program.
    // Switched on again, the watcher connects afresh.
    if (m_observing) {
        m_observing = false;
        m_store->setChangeHandler({});
    }
    m_connected = false;
    setNextEvent(std::nullopt);
}

bool CalendarWatcher::blocksTime(const CalendarStore::Event& event)
{
    if (event.allDay || event.cancelled || event.free) {
        return false;
    }
    return event.userParticipation != CalendarStore::Participation::declined;
}

void CalendarWatcher::scheduleRefresh(const std::optional<QDateTime>& at)
{
    if (m_refreshTask) {
        m_scheduler.cancel(*m_refreshTask);
        m_refreshTask.reset();
    }
    if (!at) {
        return;
    }
    // One second after the start, so that the event has begun and the next one takes its place.
    const double wait = std::max(static_cast<double>(m_clock().msecsTo(*at)) / 1000.0 + 1.0, 1.0);
    m_refreshTask = m_scheduler.schedule(wait, this, [this] {
        m_refreshTask.reset();
        refresh();
    });
}

void CalendarWatcher::setNextEvent(const std::optional<Event>& event)
{
    if (event != m_nextEvent) {
        m_nextEvent = event;
        emit nextEventChanged();
    }
}

void CalendarWatcher::setHasAccess(bool on)
{
    if (on != m_hasAccess) {
        m_hasAccess = on;
        emit hasAccessChanged();
    }
}

void CalendarWatcher::setAccessDenied(bool on)
{
    if (on != m_accessDenied) {
        m_accessDenied = on;
        emit accessDeniedChanged();
    }
}

} // namespace pendril
