#pragma once

#include "core/time/Clock.h"
#include "platform/NotificationCenter.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

namespace pendril {

// Notifications waiting for their trigger, each due at a wall-clock instant. A timer does not
// run while the machine sleeps, so the timer is only a prompt to look at the clock: it never
// waits longer than a minute, and recheck() after a wake hands over everything that fell due.
class PendingNotifications : public QObject {
    Q_OBJECT

public:
    using Deliver = std::function<void(const NotificationRequest&)>;

    // The longest the timer waits before looking at the clock again.
    static constexpr int maxWaitMilliseconds = 60'000;

    PendingNotifications(Clock clock, Deliver deliver, QObject* parent = nullptr);

    // Schedules the request for now + its trigger seconds, replacing a pending request with the
    // same identifier.
    void schedule(const NotificationRequest& request);
    void cancel(const QString& identifier);
    bool contains(const QString& identifier) const;
    // The instant at which the request with this identifier falls due, or an invalid date.
    QDateTime dueAt(const QString& identifier) const;

    // Delivers every request that is due, earliest first, then waits for the next.
    void recheck();

private:
    struct Entry {
        NotificationRequest request;
        QDateTime due;
    };

    void arm();

    Clock m_clock;
    Deliver m_deliver;
    QList<Entry> m_entries;
    QTimer m_timer;
};

} // namespace pendril
