/*
 * Each operation waits for the data files' read, copies the stored list, applies one TaskList edit
 * to the copy, and hands the copy and a TaskListChange to the store callback. The list held by
 * reference is only read here. A toggle also restarts a single-shot timer, whose timeout
 * normalizes the list and is animated unless Reduce Motion is on. The day's roll-over removes done
 * tasks whose completion day comes before today's, with days starting at the settings' hour.
 */
#include "TaskOperations.h"

#include "core/time/DayKey.h"
#include "platform/SystemServices.h"
#include "settings/AppSettings.h"

#include <algorithm>
#include <utility>

namespace pendril {

TaskOperations::TaskOperations(const TaskList& tasks, std::function<void()> awaitData, Store store,
                               const AppSettings& settings, Clock clock, Calendar calendar,
                               const SystemServices* services)
    : m_tasks(tasks)
    , m_awaitData(std::move(awaitData))
    , m_store(std::move(store))
    , m_settings(settings)
    , m_clock(std::move(clock))
    , m_calendar(std::move(calendar))
    , m_services(services)
{
    // Single-shot, so a run of toggles ends in one re-sort.
    m_reorderTimer.setSingleShot(true);
    m_reorderTimer.setInterval(reorderDelayMs);
    // The timer is the connection's context object, so the connection goes away with the timer.
    QObject::connect(&m_reorderTimer, &QTimer::timeout, &m_reorderTimer,
                     [this] { reorderAfterToggle(); });
}

void TaskOperations::change(TaskListChange change, const std::function<void(TaskList&)>& edit)
{
    // Waiting must come before the copy; otherwise the edit could start from a list the read has
    // not filled yet.
    m_awaitData();
    TaskList edited = m_tasks;
    edit(edited);
    m_store(std::move(edited), change);
}

void TaskOperations::add(const QString& title)
{
    const QDateTime now = m_clock();
    change({TaskListChange::Kind::added, false}, [&](TaskList& tasks) { tasks.add(title, now); });
}

void TaskOperations::toggle(const QUuid& id)
{
    m_awaitData();
    // An unknown id stores nothing and leaves the pending re-sort alone.
    const std::optional<TaskItem> task = m_tasks[id];
    if (!task) {
        return;
    }
    const QDateTime now = m_clock();
    // The new state is the opposite of the task's state as read before the edit.
    change({TaskListChange::Kind::toggled, false},
           [&](TaskList& tasks) { tasks.setDone(id, !task->isDone, now); });
    // Restarting cancels the pending re-sort: quick toggles re-sort once, after the last.
    m_reorderTimer.start();
}

void TaskOperations::reorderAfterToggle()
{
    // Without services the re-sort is always animated.
    const bool reduceMotion = m_services && m_services->reduceMotion();
    change({TaskListChange::Kind::reorderedAfterToggle, !reduceMotion},
           [](TaskList& tasks) { tasks.normalize(); });
}

void TaskOperations::move(const std::set<qsizetype>& offsets, qsizetype destination)
{
    change({TaskListChange::Kind::moved, false},
           [&](TaskList& tasks) { tasks.move(offsets, destination); });
}

void TaskOperations::rename(const QUuid& id, const QString& title)
{
    change({TaskListChange::Kind::renamed, false},
           [&](TaskList& tasks) { tasks.rename(id, title); });
}

void TaskOperations::setEstimate(const QUuid& id, qint64 count)
{
    change({TaskListChange::Kind::estimated, false},
           [&](TaskList& tasks) { tasks.setEstimate(id, count); });
}

void TaskOperations::remove(const QUuid& id)
{
    // Only deletions and clearing ask the views to animate.
    change({TaskListChange::Kind::deleted, true}, [&](TaskList& tasks) { tasks.remove(id); });
}

void TaskOperations::clearCompleted()
{
    change({TaskListChange::Kind::cleared, true}, [](TaskList& tasks) { tasks.clearCompleted(); });
}

void TaskOperations::creditPomodoro(const QUuid& id)
{
    change({TaskListChange::Kind::credited, false},
           [&](TaskList& tasks) { tasks.creditPomodoro(id); });
}

void TaskOperations::rollOverDay()
{
    m_awaitData();
    TaskList edited = m_tasks;
    // The store is called only when something was removed, so a roll-over with no stale tasks
    // announces nothing.
    if (removeStale(edited)) {
        m_store(std::move(edited), {TaskListChange::Kind::cleared, false});
    }
}

bool TaskOperations::removeStale(TaskList& tasks) const
{
    if (!m_settings.autoClearCompletedTasks()) {
        return false;
    }
    const int hour = static_cast<int>(m_settings.dayStartHour());
    const DayKey today(m_clock(), hour, m_calendar);
    const auto stale = [&](const TaskItem& task) {
        // A done task without a completion moment is dated DayKey::distantPast().
        return task.isDone &&
               DayKey(task.completedAt.value_or(DayKey::distantPast()), hour, m_calendar) < today;
    };
    // The check comes before removeAll so that an unchanged list returns false untouched.
    if (std::none_of(tasks.items().cbegin(), tasks.items().cend(), stale)) {
        return false;
    }
    tasks.removeAll(stale);
    return true;
}

} // namespace pendril
