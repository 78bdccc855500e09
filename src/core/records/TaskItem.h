#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace pendril {

class JsonValue;
class JsonWriter;

// One task of the task list.
struct TaskItem {
    QUuid id;
    QString title;
    bool isDone = false;
    QDateTime createdAt;
    std::optional<QDateTime> completedAt;
    qint64 estimatedPomodoros = 0;
    qint64 completedPomodoros = 0;

    // Throws JsonError for dates that have no written form.
    void toJson(JsonWriter& json) const;
    // Throws JsonError when a member is missing, null where required, or of the wrong form.
    static TaskItem fromJson(const JsonValue& value);

    // Titles compare under canonical equivalence.
    friend bool operator==(const TaskItem& a, const TaskItem& b);
};

} // namespace pendril
