/*
 * Writes a task as a JSON object with its members in alphabetical order, reads one back through a
 * strict reader, and compares two tasks member by member.
 */
#include "core/records/TaskItem.h"

#include "core/json/StrictJson.h"
#include "core/text/TextRules.h"

namespace pendril {

void TaskItem::toJson(JsonWriter& json) const
{
    json.beginObject();
    json.member("completedAt", completedAt);
    json.member("completedPomodoros", completedPomodoros);
    json.member("createdAt", createdAt);
    json.member("estimatedPomodoros", estimatedPomodoros);
    json.member("id", id);
    json.member("isDone", isDone);
    json.member("title", title);
    json.endObject();
}

TaskItem TaskItem::fromJson(const JsonValue& value)
{
    const StrictJson::ObjectReader reader(value, QStringLiteral("task"));
    TaskItem task;
    task.id = reader.id("id");
    task.title = reader.string("title");
    task.isDone = reader.boolean("isDone");
    task.createdAt = reader.date("createdAt");
    // "completedAt" is optional: an absent member leaves it none, while a present one must be a
    // date.
    if (reader.has("completedAt")) {
        task.completedAt = reader.date("completedAt");
    }
    task.estimatedPomodoros = reader.integer("estimatedPomodoros");
    task.completedPomodoros = reader.integer("completedPomodoros");
    return task;
}

bool operator==(const TaskItem& a, const TaskItem& b)
{
    // Titles compare by canonical equivalence, so texts that differ only in Unicode composition
    // are equal. Every other member must match exactly.
    return a.id == b.id && TextRules::canonicallyEqual(a.title, b.title) && a.isDone == b.isDone &&
           a.createdAt == b.createdAt && a.completedAt == b.completedAt &&
           a.estimatedPomodoros == b.estimatedPomodoros &&
           a.completedPomodoros == b.completedPomodoros;
}

} // namespace pendril
