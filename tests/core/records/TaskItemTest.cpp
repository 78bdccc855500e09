/*
 * Checks TaskItem's JSON form and equality: the exact written text with sorted keys, round trips
 * up to the largest qint64 count, that reading keeps values without checking them against each
 * other, that wrong types or formats throw JsonError, and that titles compare by canonical Unicode
 * form.
 */
#include "core/records/TaskItem.h"

#include "core/json/StrictJson.h"
#include "support/JsonEdit.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pendril;

namespace {

TaskItem sample()
{
    TaskItem task;
    task.id = QUuid::createUuid();
    task.title = QStringLiteral("Write the report");
    task.createdAt = QDateTime(QDate(2025, 3, 14), QTime(9, 0), Qt::UTC);
    task.estimatedPomodoros = 3;
    task.completedPomodoros = 1;
    return task;
}

TaskItem decoded(const QByteArray& text)
{
    return TaskItem::fromJson(JsonValue::parse(text));
}

} // namespace

TEST(TaskItem, JsonFormRoundTrips)
{
    TaskItem task = sample();
    task.id = QUuid(QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
    // isDone is written even when false, while an unset completedAt is left out.
    EXPECT_EQ(StrictJson::encode(task), QByteArray(R"({
    "completedPomodoros": 1,
    "createdAt": "2025-03-14T09:00:00Z",
    "estimatedPomodoros": 3,
    "id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
    "isDone": false,
    "title": "Write the report"
}
)"));
    EXPECT_EQ(decoded(StrictJson::encode(task)), task);

    task.isDone = true;
    task.completedAt = QDateTime(QDate(2025, 3, 15), QTime(10, 0), Qt::UTC);
    // The largest qint64 is written as the exact integer 9223372036854775807 and read back without
    // loss.
    task.completedPomodoros = std::numeric_limits<qint64>::max();
    const QByteArray text = StrictJson::encode(task);
    EXPECT_TRUE(text.contains(R"("completedAt": "2025-03-15T10:00:00Z")")) << text.constData();
    EXPECT_TRUE(text.contains(R"("completedPomodoros": 9223372036854775807)")) << text.constData();
    EXPECT_EQ(decoded(text), task);
}

TEST(TaskItem, ReadingTakesValuesUnchecked)
{
    QByteArray json = StrictJson::encode(sample());
    // A done flag without a completion date and a negative estimate are both read as given; the
    // unknown key is ignored.
    json = test::withMember(json, "isDone", "true");
    json = test::withMember(json, "estimatedPomodoros", "-4");
    json = test::withMember(json, "unknown", "[]");
    const TaskItem read = decoded(json);
    EXPECT_TRUE(read.isDone);
    EXPECT_FALSE(read.completedAt);
    EXPECT_EQ(read.estimatedPomodoros, -4);
}

TEST(TaskItem, BadMembersFailTheRecord)
{
    const QByteArray good = StrictJson::encode(sample());
    const struct {
        const char* key;
        std::optional<std::string_view> value;
    } bad[] = {
        {"estimatedPomodoros", std::nullopt},
        {"title", std::nullopt},
        {"title", "null"},
        {"estimatedPomodoros", "2.5"},
        {"completedPomodoros", "1e19"},
        {"completedPomodoros", R"("1")"},
        {"isDone", R"("false")"},
        {"completedAt", R"("yesterday")"},
        {"createdAt", "1741944605"},
    };
    for (const auto& c : bad) {
        EXPECT_THROW(decoded(test::withMember(good, c.key, c.value)), JsonError) << c.key;
    }
}

TEST(TaskItem, TitlesCompareCanonically)
{
    TaskItem a = sample();
    TaskItem b = a;
    // A composed é (U+00E9) and an e followed by the combining accent U+0301 are the same
    // canonical text, so the tasks are equal; a different completedAt then shows the other fields
    // are still compared.
    a.title = QString::fromUtf16(u"R\u00e9sum\u00e9");
    b.title = QString::fromUtf16(u"Re\u0301sume\u0301");
    EXPECT_EQ(a, b);
    b.completedAt = a.createdAt;
    EXPECT_NE(a, b);
}
