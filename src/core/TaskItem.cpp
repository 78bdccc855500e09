/*
 * Converts a task to and from a JSON object, and compares two tasks. Every member is required
 * except completedAt, which is written only when set and read only when present and not null.
 * Dates pass through StrictJson's fixed UTC form. The pomodoro counts must be whole numbers in the
 * 64-bit range, or reading throws JsonError.
 */
#include "TaskItem.h"

#include "StrictJson.h"
#include "TextRules.h"

namespace pendril {

QJsonObject TaskItem::toJson() const
{
    QJsonObject object;
    object.insert(QLatin1StringView("id"), StrictJson::fromId(id));
    object.insert(QLatin1StringView("title"), title);
    object.insert(QLatin1StringView("isDone"), isDone);
    // Writing throws JsonError for a createdAt outside the writable range.
    object.insert(QLatin1StringView("createdAt"),
                  StrictJson::fromDate(createdAt, QStringLiteral("task \"createdAt\"")));
    if (completedAt) {
        object.insert(QLatin1StringView("completedAt"),
                      StrictJson::fromDate(*completedAt, QStringLiteral("task \"completedAt\"")));
    }
    object.insert(QLatin1StringView("estimatedPomodoros"), estimatedPomodoros);
    object.insert(QLatin1StringView("completedPomodoros"), completedPomodoros);
    return object;
}

TaskItem TaskItem::fromJson(const QJsonValue& value)
{
    const StrictJson::ObjectReader reader(value, QStringLiteral("task"));
    TaskItem task;
    task.id = reader.id(QLatin1StringView("id"));
    task.title = reader.string(QLatin1StringView("title"));
    task.isDone = reader.boolean(QLatin1StringView("isDone"));
    task.createdAt = reader.date(QLatin1StringView("createdAt"));
    if (reader.has(QLatin1StringView("completedAt"))) {
        task.completedAt = reader.date(QLatin1StringView("completedAt"));
    }
    task.estimatedPomodoros = reader.integer(QLatin1StringView("estimatedPomodoros"));
    task.completedPomodoros = reader.integer(QLatin1StringView("completedPomodoros"));
    return task;
}

bool operator==(const TaskItem& a, const TaskItem& b)
{
    // Titles compare under canonical equivalence, so differently composed forms of the same text
    // are equal. Dates compare as moments.
    return a.id == b.id && TextRules::canonicallyEqual(a.title, b.title) && a.isDone == b.isDone &&
           a.createdAt == b.createdAt && a.completedAt == b.completedAt &&
           a.estimatedPomodoros == b.estimatedPomodoros &&
           a.completedPomodoros == b.completedPomodoros;
}

} // namespace pendril
