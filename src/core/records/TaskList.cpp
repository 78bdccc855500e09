/*
 * Keeps the user's tasks in one list, with open tasks first and done tasks after. Edits by id act
 * on the first match found through first(), except remove, which drops every match. add inserts
 * before the first done task. move lifts the chosen tasks out and reinserts them, then normalize
 * orders the done tasks by completion. Serialization writes the items array, and reading fails as
 * a whole on any bad task.
 */
#include "core/records/TaskList.h"

#include "core/json/StrictJson.h"
#include "core/text/TextRules.h"

#include <algorithm>
#include <limits>

namespace pendril {

TaskList::TaskList(QList<TaskItem> items)
    : m_items(std::move(items))
{
}

QList<TaskItem> TaskList::open() const
{
    QList<TaskItem> result;
    std::copy_if(m_items.cbegin(), m_items.cend(), std::back_inserter(result),
                 [](const TaskItem& task) { return !task.isDone; });
    return result;
}

QList<TaskItem> TaskList::done() const
{
    QList<TaskItem> result;
    std::copy_if(m_items.cbegin(), m_items.cend(), std::back_inserter(result),
                 [](const TaskItem& task) { return task.isDone; });
    return result;
}

std::optional<TaskItem> TaskList::operator[](const QUuid& id) const
{
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(),
                                    [&](const TaskItem& task) { return task.id == id; });
    if (found == m_items.cend()) {
        return std::nullopt;
    }
    // Returns a copy, so changing it leaves the list untouched.
    return *found;
}

// The pointer points into m_items and holds only until the list next changes.
TaskItem* TaskList::first(const QUuid& id)
{
    const auto found = std::find_if(m_items.begin(), m_items.end(),
                                    [&](const TaskItem& task) { return task.id == id; });
    return found == m_items.end() ? nullptr : &*found;
}

std::optional<QString> TaskList::clean(const QString& title)
{
    const QString trimmed = TextRules::trimmed(title);
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    // The cut is not trimmed again: a title cut in the middle may end in a space.
    return TextRules::leftCharacters(trimmed, maxTitleLength);
}

std::optional<TaskItem> TaskList::add(const QString& title, const QDateTime& now)
{
    const auto cleaned = clean(title);
    if (!cleaned) {
        return std::nullopt;
    }
    TaskItem task;
    task.id = QUuid::createUuid();
    task.title = *cleaned;
    task.createdAt = now;
    const auto firstDone = std::find_if(m_items.cbegin(), m_items.cend(),
                                        [](const TaskItem& item) { return item.isDone; });
    // Inserting at the first done task keeps open tasks ahead of done ones. With no done task,
    // firstDone is the end and the task is appended.
    m_items.insert(firstDone - m_items.cbegin(), task);
    return task;
}

void TaskList::setDone(const QUuid& id, bool done, const QDateTime& now)
{
    if (TaskItem* task = first(id)) {
        task->isDone = done;
        // Marking a task not done clears its completion date.
        task->completedAt = done ? std::optional<QDateTime>(now) : std::nullopt;
    }
}

void TaskList::move(const std::set<qsizetype>& offsets, qsizetype destination)
{
    // offsets is a sorted set, so valid is ascending with no duplicates.
    std::vector<qsizetype> valid;
    std::copy_if(offsets.cbegin(), offsets.cend(), std::back_inserter(valid),
                 [&](qsizetype offset) { return offset >= 0 && offset < m_items.size(); });
    if (valid.empty()) {
        return;
    }
    QList<TaskItem> moving;
    for (const qsizetype offset : valid) {
        moving.append(m_items.at(offset));
    }
    // destination is a position before removal. Subtracting the moved tasks above it gives the
    // position after removal. Example: moving offsets {0, 1} of tasks a–e to destination 4 gives
    // below = 2. Removal leaves c d e, and reinserting at index 2 gives c d a b e.
    const auto below = std::count_if(valid.cbegin(), valid.cend(),
                                     [&](qsizetype offset) { return offset < destination; });
    // Removing from the highest offset down keeps the offsets still to be removed pointing at the
    // same tasks.
    for (auto it = valid.crbegin(); it != valid.crend(); ++it) {
        m_items.removeAt(*it);
    }
    // The clamp makes a destination past the end append.
    const qsizetype index = std::clamp<qsizetype>(destination - below, 0, m_items.size());
    for (qsizetype i = 0; i < moving.size(); ++i) {
        m_items.insert(index + i, moving.at(i));
    }
    // Normalizing sends any moved done task back among the done tasks, so a drag never leaves a
    // done task above an open one.
    normalize();
}

void TaskList::rename(const QUuid& id, const QString& title)
{
    const auto cleaned = clean(title);
    if (!cleaned) {
        return;
    }
    if (TaskItem* task = first(id)) {
        task->title = *cleaned;
    }
}

void TaskList::setEstimate(const QUuid& id, qint64 count)
{
    if (TaskItem* task = first(id)) {
        // Negative counts become 0.
        task->estimatedPomodoros = std::max<qint64>(count, 0);
    }
}

void TaskList::creditPomodoro(const QUuid& id)
{
    if (TaskItem* task = first(id)) {
        if (task->completedPomodoros < std::numeric_limits<qint64>::max()) {
            ++task->completedPomodoros;
        }
    }
}

void TaskList::remove(const QUuid& id)
{
    m_items.removeIf([&](const TaskItem& task) { return task.id == id; });
}

void TaskList::clearCompleted()
{
    m_items.removeIf([](const TaskItem& task) { return task.isDone; });
}

void TaskList::removeAll(const std::function<bool(const TaskItem&)>& predicate)
{
    m_items.removeIf(predicate);
}

void TaskList::normalize()
{
    // open() and done() each keep list order, so open tasks keep the user's order.
    QList<TaskItem> doneTasks = done();
    // A missing completion date counts as 0001-01-01T00:00:00Z, so those tasks go after every
    // task done since then and keep their place among tasks done at that very moment.
    static const QDateTime undated(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    const auto completion = [](const TaskItem& task) { return task.completedAt.value_or(undated); };
    std::stable_sort(doneTasks.begin(), doneTasks.end(), [&](const TaskItem& a, const TaskItem& b) {
        return completion(a) > completion(b);
    });
    m_items = open() + doneTasks;
}

void TaskList::toJson(JsonWriter& json) const
{
    json.beginObject();
    json.member("items", m_items);
    json.endObject();
}

TaskList TaskList::fromJson(const JsonValue& value)
{
    const StrictJson::ObjectReader reader(value, QStringLiteral("task list"));
    const JsonValue array = reader.array("items");
    QList<TaskItem> items;
    items.reserve(array.size());
    for (const JsonValue& element : array.elements()) {
        // A task that fails to read throws out of the loop, so no partial list is returned.
        items.append(TaskItem::fromJson(element));
    }
    return TaskList(std::move(items));
}

} // namespace pendril
