/*
 * Keeps tasks with due times on a millisecond counter that starts at zero, with a wall clock moved
 * alongside it; only advance() moves time and runs tasks.
 */
#include "support/FakeScheduler.h"

#include <algorithm>
#include <cmath>

namespace pendril::test {

FakeScheduler::FakeScheduler(QDateTime start)
    : m_now(std::move(start))
{
}

Clock FakeScheduler::clock() const
{
    return [this] { return m_now; };
}

Scheduler::Token FakeScheduler::schedule(double seconds, QObject* context,
                                         std::function<void()> action)
{
    // NaN and negative waits count as zero, and the rest round up to whole milliseconds, so 0.0011
    // seconds falls due after 2 ms, never before the wait asked for.
    const double ms = std::isnan(seconds) || seconds < 0 ? 0 : std::ceil(seconds * 1000.0);
    m_tasks.append(
        Task{++m_lastToken, m_elapsedMs + static_cast<qint64>(ms), context, std::move(action)});
    return m_lastToken;
}

void FakeScheduler::cancel(Token token)
{
    m_tasks.removeIf([token](const Task& task) { return task.token == token; });
}

void FakeScheduler::advance(double seconds)
{
    const qint64 end = m_elapsedMs + static_cast<qint64>(std::llround(seconds * 1000.0));
    for (;;) {
        // The earliest due task, the first scheduled among equals; tasks scheduled while one
        // runs take part.
        auto next =
            std::min_element(m_tasks.begin(), m_tasks.end(),
                             [](const Task& a, const Task& b) { return a.dueMs < b.dueMs; });
        if (next == m_tasks.end() || next->dueMs > end) {
            break;
        }
        // The task leaves the list before it runs, so its action may schedule or cancel others
        // without leaving a stale iterator behind.
        Task task = std::move(*next);
        m_tasks.erase(next);
        m_now = m_now.addMSecs(task.dueMs - m_elapsedMs);
        m_elapsedMs = task.dueMs;
        // A task whose context object is gone is dropped unrun, though the clock still moves to
        // its due time.
        if (task.context) {
            task.action();
        }
    }
    // After the last due task, the clock moves the rest of the way to the end of the advance.
    m_now = m_now.addMSecs(end - m_elapsedMs);
    m_elapsedMs = end;
}

QList<double> FakeScheduler::pendingDelays() const
{
    QList<double> delays;
    for (const Task& task : m_tasks) {
        delays << (task.dueMs - m_elapsedMs) / 1000.0;
    }
    std::sort(delays.begin(), delays.end());
    return delays;
}

} // namespace pendril::test
