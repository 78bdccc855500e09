#include "CalendarWatcher.h"

#include "settings/AppSettings.h"

#include <QPointer>
#include <QSet>

#include <algorithm>

namespace pendril {
namespace {

bool isDenied(CalendarStore::Authorization status)
{
    return status == CalendarStore::Authorization::restricted ||
           status == CalendarStore::Authorization::denied ||
           status == CalendarStore::Authorization::writeOnly;
}

} // namespace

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
    QList<CalendarInfo> calendars = m_store->calendars();
    sortCalendars(calendars);
    if (calendars != m_calendars) {
        m_calendars = calendars;
        emit calendarsChanged();
    }
    if (!m_observing) {
        m_observing = true;
        const QPointer<CalendarWatcher> self(this);
        m_store->setChangeHandler([self] {
            if (self) {
                self->connectStore();
            }
        });
    }
    refresh();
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

    const QDateTime now = m_clock();
    const QStringList& ignored = m_settings.ignoredCalendarIDs();
    const QSet<QString> ignoredIds(ignored.begin(), ignored.end());
    QStringList candidates;
    for (const CalendarInfo& calendar : m_store->calendars()) {
        if (!ignoredIds.contains(calendar.id)) {
            candidates << calendar.id;
        }
    }
    if (candidates.isEmpty()) {
        setNextEvent(std::nullopt);
        return;
    }

    std::optional<CalendarStore::Event> next;
    for (const CalendarStore::Event& event :
         m_store->events(candidates, now, now.addSecs(lookAheadSeconds))) {
        // An event already under way never counts; on equal starts the store's first wins.
        if (event.start > now && blocksTime(event) && (!next || event.start < next->start)) {
            next = event;
        }
    }
    if (!next) {
        setNextEvent(std::nullopt);
        scheduleRefresh(std::nullopt);
        return;
    }
    setNextEvent(Event{next->title.isEmpty() ? QStringLiteral("Event") : next->title, next->start});
    scheduleRefresh(next->start);
}

void CalendarWatcher::stop()
{
    if (m_refreshTask) {
        m_scheduler.cancel(*m_refreshTask);
        m_refreshTask.reset();
    }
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
