/*
 * Tests the strict JSON reading helpers. decode accepts only an object or an array at the top, and
 * the to* conversions refuse any value of another JSON type. ObjectReader reads named members of
 * one object, treats null like absent and names the member in its errors. The parse and member
 * helpers decode a literal and take its "v" member, which every literal must contain because the
 * found value is dereferenced.
 */
#include "core/json/StrictJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pendril;

namespace {

JsonValue parse(const char* json)
{
    return StrictJson::decode(QByteArray(json));
}

JsonValue member(const char* json)
{
    return *parse(json).find("v");
}

} // namespace

TEST(StrictJson, RefusesValuesOfTheWrongType)
{
    const QString what = QStringLiteral("v");
    // No coercion happens: 1 is not a bool, "true" is not a bool and null is not a string.
    EXPECT_THROW(StrictJson::toBool(member(R"({"v": 1})"), what), JsonError);
    EXPECT_THROW(StrictJson::toBool(member(R"({"v": "true"})"), what), JsonError);
    EXPECT_THROW(StrictJson::toString(member(R"({"v": 5})"), what), JsonError);
    EXPECT_THROW(StrictJson::toDouble(member(R"({"v": "5"})"), what), JsonError);
    EXPECT_THROW(StrictJson::toArray(member(R"({"v": {}})"), what), JsonError);
    EXPECT_THROW(StrictJson::toObject(member(R"({"v": []})"), what), JsonError);
    EXPECT_THROW(StrictJson::toString(member(R"({"v": null})"), what), JsonError);
    EXPECT_EQ(StrictJson::toBool(member(R"({"v": false})"), what), false);
    EXPECT_EQ(StrictJson::toDouble(member(R"({"v": 25})"), what), 25.0);
}

TEST(StrictJson, ReadsCountsOnlyWhenWholeAndWithin64Bits)
{
    const QString what = QStringLiteral("count");
    // toInteger takes any number whose value is whole and fits in qint64, however it is spelled,
    // so 1e3 gives 1000 and -0 gives 0. One past the maximum, 1e300 and any fraction all throw.
    const struct {
        const char* json;
        std::optional<qint64> expected;
    } cases[] = {
        {R"({"v": 0})", 0},
        {R"({"v": 1})", 1},
        {R"({"v": -7})", -7},
        {R"({"v": 1e3})", 1000},
        {R"({"v": 1.0})", 1},
        {R"({"v": -0})", 0},
        {R"({"v": 9223372036854775807})", std::numeric_limits<qint64>::max()},
        {R"({"v": -9223372036854775808})", std::numeric_limits<qint64>::min()},
        {R"({"v": 9223372036854775808})", std::nullopt},
        {R"({"v": 1e300})", std::nullopt},
        {R"({"v": 2.5})", std::nullopt},
        {R"({"v": 0.1})", std::nullopt},
        {R"({"v": "3"})", std::nullopt},
        {R"({"v": true})", std::nullopt},
    };
    for (const auto& c : cases) {
        if (c.expected) {
            EXPECT_EQ(StrictJson::toInteger(member(c.json), what), *c.expected) << c.json;
        } else {
            EXPECT_THROW(StrictJson::toInteger(member(c.json), what), JsonError) << c.json;
        }
    }
}

TEST(StrictJson, ReadsMembersOfAnObject)
{
    const StrictJson::ObjectReader reader(
        parse(R"({"name": "x", "gone": null, "when": "2025-03-14T09:30:05Z",
                  "id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "badId": "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}"})"),
        QStringLiteral("record"));
    EXPECT_TRUE(reader.has("name"));
    // A member set to null reads as absent for has(), and reading it as a string throws just as it
    // does for a missing member.
    EXPECT_FALSE(reader.has("gone"));
    EXPECT_FALSE(reader.has("absent"));
    EXPECT_THROW(reader.string("gone"), JsonError);
    EXPECT_THROW(reader.string("absent"), JsonError);
    EXPECT_EQ(reader.date("when").toSecsSinceEpoch(), 1741944605);
    EXPECT_EQ(reader.id("id"), QUuid(QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")));
    // Only the brace-less id text is accepted; the same id inside braces throws.
    EXPECT_THROW(reader.id("badId"), JsonError);
    EXPECT_THROW(reader.date("name"), JsonError);
    EXPECT_THROW(StrictJson::ObjectReader(parse("[1]"), QStringLiteral("record")), JsonError);
}

TEST(StrictJson, ErrorsNameTheMember)
{
    const StrictJson::ObjectReader reader(parse(R"({"seconds": "ten"})"),
                                          QStringLiteral("session"));
    try {
        reader.number("seconds");
        FAIL() << "expected an error";
    } catch (const JsonError& error) {
        // The error text is the reader's name, then the quoted key, then what was expected and
        // what was found.
        EXPECT_EQ(error.message(),
                  QStringLiteral("session \"seconds\": expected a number, found a string"));
    }
}

TEST(StrictJson, OfARepeatedKeyTheLastOneCounts)
{
    const StrictJson::ObjectReader reader(parse(R"({"n": 1, "m": true, "n": 2})"),
                                          QStringLiteral("record"));
    // With a repeated key the last occurrence counts, even when it is null, which then makes the
    // member absent.
    EXPECT_EQ(reader.integer("n"), 2);
    EXPECT_FALSE(
        StrictJson::ObjectReader(parse(R"({"n": 1, "n": null})"), QStringLiteral("r")).has("n"));
}

TEST(StrictJson, DecodesOnlyAnObjectOrAnArrayAtTheTop)
{
    EXPECT_TRUE(StrictJson::decode("{}").isObject());
    EXPECT_TRUE(StrictJson::decode(" [1] ").isArray());
    // Whitespace around the top value is allowed, but a scalar, empty text or a truncated object
    // throws.
    for (const char* text : {"17", "\"text\"", "null", "", "{\"a\": "}) {
        EXPECT_THROW(StrictJson::decode(text), JsonError) << text;
    }
}
