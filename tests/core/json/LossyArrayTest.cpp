#include "core/json/LossyArray.h"

#include "core/records/FocusSession.h"
#include "support/JsonEdit.h"
#include "support/SampleRecords.h"

#include <gtest/gtest.h>

using namespace pendril;

namespace {

using Sessions = LossyArray<FocusSession>;

Sessions read(const QByteArray& array)
{
    return Sessions::fromJson(JsonValue::parse(array), QStringLiteral("sessions"));
}

} // namespace

TEST(LossyArray, SkipsAndCountsBadElementsKeepingOrder)
{
    const FocusSession a = test::minuteSession(1);
    const FocusSession b = test::minuteSession(2);
    const FocusSession c = test::minuteSession(3);
    const QByteArray aText = StrictJson::encode(a);
    const QByteArray bText = StrictJson::encode(b);
    const QByteArray badApps =
        test::withMember(StrictJson::encode(c), "apps", R"([{"name": "x"}])");

    const struct {
        QByteArray array;
        QList<FocusSession> kept;
        qint64 skipped;
    } cases[] = {
        {"[]", {}, 0},
        {test::arrayOf({aText, "17", bText}), {a, b}, 1},
        {"[null, null]", {}, 2},
        {R"(["x", [], true])", {}, 3},
        {test::arrayOf({aText, badApps, bText}), {a, b}, 1},
        {test::arrayOf({bText, aText}), {b, a}, 0},
    };
    for (const auto& c : cases) {
        const Sessions result = read(c.array);
        EXPECT_EQ(result.elements, c.kept);
        EXPECT_EQ(result.skipped, c.skipped);
        EXPECT_EQ(result.elements.size() + result.skipped, JsonValue::parse(c.array).size());
    }
}

TEST(LossyArray, FailsAsAWholeWhenNotAnArray)
{
    for (const char* json : {R"({"items": []})", "3", "null"}) {
        EXPECT_THROW(read(json), JsonError) << json;
    }
}
