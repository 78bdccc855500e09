/*
 * Checks TaskItem's JSON form in three parts. toJson writes a fixed, sorted set of keys. fromJson
 * reads them back through StrictJson and throws JsonError on a missing or mistyped member.
 * operator== treats differently composed spellings of a title as equal. sample() builds a task
 * with a fresh id, a UTC creation time and pomodoro counts, and each test starts from its JSON
 * form and changes one thing.
 */
#include "core/StrictJson.h"
#include "core/TaskItem.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pendril;

namespace {

TaskItem sample()
{
    TaskItem task;
    // A random id each call, so tests that compare two tasks copy one sample rather than building
    // two.
    task.id = QUuid::createUuid();
    task.title = QStringLiteral("Write the report");
    task.createdAt = QDateTime(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC);
    task.estimatedPomodoros = 3;
    task.completedPomodoros = 1;
    return task;
}

} // namespace

TEST(TaskItem, JsonFormRoundTrips)
{
    TaskItem task = sample();
    QJsonObject json = task.toJson();
    // completedAt is left out while the task has none, and keys() lists the rest in sorted order.
    EXPECT_EQ(json.keys(), (QStringList{"completedPomodoros", "createdAt", "estimatedPomodoros", "id",
                                        "isDone", "title"}));
    EXPECT_EQ(TaskItem::fromJson(json), task);

    task.isDone = true;
    task.completedAt = QDateTime(QDate(2025, 3, 15), QTime(10, 0), Qt::UTC);
    // A double cannot hold qint64's maximum exactly, so the equality below shows counts travel
    // through the text as whole 64-bit numbers.
    task.completedPomodoros = std::numeric_limits<qint64>::max();
    json = StrictJson::decode(StrictJson::encode(task.toJson())).toObject();
    // Times are written as UTC ISO text with a Z suffix.
    EXPECT_EQ(json.value(QLatin1StringView("completedAt")).toString(), QStringLiteral("2025-03-15T10:00:00Z"));
    EXPECT_EQ(TaskItem::fromJson(json), task);
}

TEST(TaskItem, ReadingTakesValuesUnchecked)
{
    QJsonObject json = sample().toJson();
    // isDone without completedAt, a negative estimate and an unknown key are all accepted:
    // fromJson checks each member's type, not how members agree, and ignores extra keys.
    json.insert(QLatin1StringView("isDone"), true);
    json.insert(QLatin1StringView("estimatedPomodoros"), -4);
    json.insert(QLatin1StringView("unknown"), QJsonArray{});
    const TaskItem read = TaskItem::fromJson(json);
    EXPECT_TRUE(read.isDone);
    EXPECT_FALSE(read.completedAt);
    EXPECT_EQ(read.estimatedPomodoros, -4);
}

TEST(TaskItem, BadMembersFailTheRecord)
{
    const QJsonObject good = sample().toJson();
    const struct {
        const char* key;
        QJsonValue value;
    } bad[] = {
        {"estimatedPomodoros", QJsonValue(QJsonValue::Undefined)},
        {"title", QJsonValue(QJsonValue::Undefined)},
        {"title", QJsonValue(QJsonValue::Null)},
        {"estimatedPomodoros", 2.5},
        {"completedPomodoros", 1e19},
        {"completedPomodoros", QStringLiteral("1")},
        {"isDone", QStringLiteral("false")},
        {"completedAt", QStringLiteral("yesterday")},
        {"createdAt", 1741944605},
    };
    // Each case changes one member of a good record, with an Undefined value meaning remove the
    // key. 2.5 is not whole, 1e19 exceeds qint64, and the rest have the wrong JSON type.
    for (const auto& c : bad) {
        QJsonObject json = good;
        if (c.value.isUndefined()) {
            json.remove(QLatin1StringView(c.key));
        } else {
            json.insert(QLatin1StringView(c.key), c.value);
        }
        EXPECT_THROW(TaskItem::fromJson(json), JsonError) << c.key;
    }
}

TEST(TaskItem, TitlesCompareCanonically)
{
    TaskItem a = sample();
    TaskItem b = a;
    // A precomposed and a combining-accent spelling of the same word must compare equal.
    a.title = QString::fromUtf16(u"R\u00e9sum\u00e9");
    b.title = QString::fromUtf16(u"Re\u0301sume\u0301");
    EXPECT_EQ(a, b);
    // Any other difference still breaks equality.
    b.completedAt = a.createdAt;
    EXPECT_NE(a, b);
}
