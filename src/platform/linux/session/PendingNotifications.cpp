/*
 * Holds notifications until a wall-clock instant, using one single-shot timer aimed at the
 * earliest entry. schedule, cancel and recheck all end in arm, which restarts the timer for the
 * nearest due time. That wait is capped, so the clock is looked at again at least once a minute.
 */
#include "PendingNotifications.h"

#include <algorithm>
#include <cmath>

namespace pendril {

namespace {

// Far enough for any timer phase or calendar event; keeps the millisecond count in range.
constexpr double maxTriggerSeconds = 10.0 * 366 * 86'400;

// A missing, NaN, zero or negative trigger means now. Larger values are capped at ten 366-day
// years before conversion: 1.5 gives 1500 ms, while 1e12 gives 316,224,000,000 ms.
qint64 triggerMilliseconds(std::optional<double> seconds)
{
    const double value = seconds.value_or(0.0);
    if (std::isnan(value) || value <= 0.0) {
        return 0;
    }
    return std::llround(std::min(value, maxTriggerSeconds) * 1000.0);
}

} // namespace

PendingNotifications::PendingNotifications(Clock clock, Deliver deliver, QObject* parent)
    : QObject(parent)
    , m_clock(std::move(clock))
    , m_deliver(std::move(deliver))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &PendingNotifications::recheck);
}

void PendingNotifications::schedule(const NotificationRequest& request)
{
    cancel(request.identifier);
    // The due time is reckoned from the clock at scheduling time: a trigger of 90 scheduled at
    // 12:00:00 falls due at 12:01:30.
    m_entries.append({request, m_clock().addMSecs(triggerMilliseconds(request.triggerSeconds))});
    arm();
}

void PendingNotifications::cancel(const QString& identifier)
{
    m_entries.removeIf([&](const Entry& entry) { return entry.request.identifier == identifier; });
    arm();
}

bool PendingNotifications::contains(const QString& identifier) const
{
    return dueAt(identifier).isValid();
}

QDateTime PendingNotifications::dueAt(const QString& identifier) const
{
    for (const Entry& entry : m_entries) {
        if (entry.request.identifier == identifier) {
            return entry.due;
        }
    }
    return {};
}

void PendingNotifications::recheck()
{
    const QDateTime now = m_clock();
    QList<Entry> due;
    QList<Entry> waiting;
    for (const Entry& entry : std::as_const(m_entries)) {
        (entry.due <= now ? due : waiting).append(entry);
    }
    // The list is replaced and the timer rearmed before any delivery, so a Deliver callback that
    // schedules or cancels works on the remaining entries.
    m_entries = waiting;
    // A stable sort keeps posting order among entries due at the same instant.
    std::stable_sort(due.begin(), due.end(),
                     [](const Entry& a, const Entry& b) { return a.due < b.due; });
    arm();
    for (const Entry& entry : std::as_const(due)) {
        m_deliver(entry.request);
    }
}

void PendingNotifications::arm()
{
    if (m_entries.isEmpty()) {
        m_timer.stop();
        return;
    }
    const auto earliest =
        std::min_element(m_entries.cbegin(), m_entries.cend(),
                         [](const Entry& a, const Entry& b) { return a.due < b.due; });
    // A due time already past gives 0, so the timer fires on the next event-loop pass; anything
    // beyond a minute gives 60,000.
    const qint64 wait =
        std::clamp<qint64>(m_clock().msecsTo(earliest->due), 0, maxWaitMilliseconds);
    m_timer.start(static_cast<int>(wait));
}

} // namespace pendril
