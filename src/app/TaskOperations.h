#pragma once

#include "core/records/TaskList.h"
#include "core/time/Calendar.h"
#include "core/time/Clock.h"

#include <QMetaType>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <set>

namespace pendril {

class AppSettings;
class SystemServices;

// How the task list changed, so that a view can choose whether and how to animate.
struct TaskListChange {
    enum class Kind {
        added,
        deleted,
        cleared,
        toggled,
        reorderedAfterToggle,
        moved,
        renamed,
        estimated,
        credited,
        replaced,
    };

    Kind kind = Kind::replaced;
    // Whether the views animate the change (with the list's spring).
    bool animated = false;

    friend bool operator==(const TaskListChange&, const TaskListChange&) = default;
};

// The task list's operations: each applies one rule of the list to a copy of it and hands the
// copy on with what changed, to be stored and saved. A toggle re-sorts the list after a short
// delay; the day's roll-over removes the tasks done before the current day.
class TaskOperations {
public:
    static constexpr int reorderDelayMs = 550;

    // Keeps the edited list: announces a real change, then saves it.
    using Store = std::function<void(TaskList, TaskListChange)>;

    // `tasks` is the list as stored, read only after `awaitData` (the data files' read is
    // finished). The list, the settings and the services must outlive the operations; no
    // services: no Reduce Motion.
    TaskOperations(const TaskList& tasks, std::function<void()> awaitData, Store store,
                   const AppSettings& settings, Clock clock, Calendar calendar,
                   const SystemServices* services);
    TaskOperations(const TaskOperations&) = delete;
    TaskOperations& operator=(const TaskOperations&) = delete;

    void add(const QString& title);
    // Flips the done flag now and re-sorts the list after a short delay; a toggle within the
    // delay postpones the re-sort, so several quick toggles move the rows once.
    void toggle(const QUuid& id);
    void move(const std::set<qsizetype>& offsets, qsizetype destination);
    void rename(const QUuid& id, const QString& title);
    void setEstimate(const QUuid& id, qint64 count);
    void remove(const QUuid& id);
    void clearCompleted();
    // A finished focus phase counts for the task.
    void creditPomodoro(const QUuid& id);
    // Removes tasks completed before the current day when automatic clearing is on.
    void rollOverDay();
    // The roll-over's rule on a list in hand; true when it removed any.
    bool removeStale(TaskList& tasks) const;

private:
    void change(TaskListChange change, const std::function<void(TaskList&)>& edit);
    void reorderAfterToggle();

    const TaskList& m_tasks;
    std::function<void()> m_awaitData;
    Store m_store;
    const AppSettings& m_settings;
    Clock m_clock;
    Calendar m_calendar;
    const SystemServices* m_services;
    QTimer m_reorderTimer;
};

} // namespace pendril

Q_DECLARE_METATYPE(pendril::TaskListChange)
