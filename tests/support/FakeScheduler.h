#pragma once

#include "core/time/Clock.h"
#include "platform/Scheduler.h"

#include <QDateTime>
#include <QList>
#include <QPointer>

namespace pendril::test {

// A scheduler and a wall clock on one hand-moved time line: advance() moves the clock and runs
// each task that falls due, in due order, with the clock at its due time. Nothing runs inside
// schedule(), so a zero wait runs at the next advance (advance(0) included).
class FakeScheduler : public Scheduler {
public:
    explicit FakeScheduler(QDateTime start = QDateTime(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC));

    // Reads the time line; valid while the scheduler lives.
    Clock clock() const;
    const QDateTime& now() const { return m_now; }

    Token schedule(double seconds, QObject* context, std::function<void()> action) override;
    void cancel(Token token) override;

    void advance(double seconds);
    // Returns at once and notes the wait; the time line stands still.
    void pause(double seconds) override { m_paused << seconds; }
    // Every pause asked for, in order.
    const QList<double>& pauses() const { return m_paused; }

    // The waits still pending, in seconds from now, in due order.
    QList<double> pendingDelays() const;

private:
    struct Task {
        Token token;
        qint64 dueMs;
        QPointer<QObject> context;
        std::function<void()> action;
    };

    QDateTime m_now;
    qint64 m_elapsedMs = 0;
    Token m_lastToken = 0;
    QList<Task> m_tasks;
    QList<double> m_paused;
};

} // namespace pendril::test
