#pragma once

#include "core/records/TaskItem.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <set>

namespace pendril {

class JsonValue;
class JsonWriter;

// The user's ordered tasks and the rules every edit follows. Normal order: open tasks in the
// user's order, then done tasks newest completion first (undated ones as done at
// 0001-01-01T00:00:00Z, ties kept).
class TaskList {
public:
    static constexpr qsizetype maxTitleLength = 300;

    TaskList() = default;
    explicit TaskList(QList<TaskItem> items);

    const QList<TaskItem>& items() const { return m_items; }

    QList<TaskItem> open() const;
    QList<TaskItem> done() const;

    // The first task with the id.
    std::optional<TaskItem> operator[](const QUuid& id) const;

    // Inserts a new task before the first done one; none when the title cleans to nothing.
    std::optional<TaskItem> add(const QString& title, const QDateTime& now);
    void setDone(const QUuid& id, bool done, const QDateTime& now);
    // Drag reorder: out-of-range offsets are ignored; the list is normalized afterwards.
    void move(const std::set<qsizetype>& offsets, qsizetype destination);
    void rename(const QUuid& id, const QString& title);
    void setEstimate(const QUuid& id, qint64 count);
    // Adds one finished focus phase; saturates instead of overflowing.
    void creditPomodoro(const QUuid& id);
    // Removes every task with the id.
    void remove(const QUuid& id);
    void clearCompleted();
    void removeAll(const std::function<bool(const TaskItem&)>& predicate);
    void normalize();

    // The title trimmed and cut to maxTitleLength characters, or none when nothing is left.
    static std::optional<QString> clean(const QString& title);

    // Throws JsonError for dates that have no written form.
    void toJson(JsonWriter& json) const;
    // Fails as a whole (JsonError) on a missing "items" or any task that does not decode.
    static TaskList fromJson(const JsonValue& value);

    friend bool operator==(const TaskList&, const TaskList&) = default;

private:
    TaskItem* first(const QUuid& id);

    QList<TaskItem> m_items;
};

} // namespace pendril
