/*
 * Exercises StrictJson's typed readers, its ObjectReader and its encode/decode pair against small
 * JSON texts, each case expecting either a value or a JsonError. The two helpers run a literal
 * through StrictJson::decode and take member "v", so each read case wraps its value in a
 * one-member object. The wrapping is needed because decode refuses a bare top-level scalar such as
 * "17". Reading cases check that a type mismatch, a null, or a count that is not whole or is out
 * of range throws instead of converting. Writing cases check that non-finite doubles and invalid
 * dates are refused, and that encoding sorts keys and round-trips.
 */
#include "core/StrictJson.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <cmath>
#include <limits>

using namespace pendril;

namespace {

QJsonValue parse(const char* json)
{
    // Malformed text makes decode throw JsonError (see the refused texts below), so a broken
    // literal fails the test loudly instead of yielding an empty value.
    return StrictJson::decode(QByteArray(json));
}

QJsonValue member(const char* json)
{
    // A missing "v" would give QJsonValue's undefined value, but every case here supplies it, so
    // the typed readers see exactly the literal's value.
    return parse(json).toObject().value(QLatin1StringView("v"));
}

} // namespace

TEST(StrictJson, RefusesValuesOfTheWrongType)
{
    const QString what = QStringLiteral("v");
    // No coercion between JSON types: neither the number 1 nor the string "true" is taken as a
    // boolean.
    EXPECT_THROW(StrictJson::toBool(member(R"({"v": 1})"), what), JsonError);
    EXPECT_THROW(StrictJson::toBool(member(R"({"v": "true"})"), what), JsonError);
    EXPECT_THROW(StrictJson::toString(member(R"({"v": 5})"), what), JsonError);
    EXPECT_THROW(StrictJson::toDouble(member(R"({"v": "5"})"), what), JsonError);
    EXPECT_THROW(StrictJson::toArray(member(R"({"v": {}})"), what), JsonError);
    EXPECT_THROW(StrictJson::toObject(member(R"({"v": []})"), what), JsonError);
    // A null is a wrong type for a string, not an empty one.
    EXPECT_THROW(StrictJson::toString(member(R"({"v": null})"), what), JsonError);
    EXPECT_EQ(StrictJson::toBool(member(R"({"v": false})"), what), false);
    EXPECT_EQ(StrictJson::toDouble(member(R"({"v": 25})"), what), 25.0);
}

TEST(StrictJson, ReadsCountsOnlyWhenWholeAndWithin64Bits)
{
    const QString what = QStringLiteral("count");
    const struct {
        const char* json;
        std::optional<qint64> expected;
    } cases[] = {
        {R"({"v": 0})", 0},
        {R"({"v": 1})", 1},
        {R"({"v": -7})", -7},
        {R"({"v": 1e3})", 1000},
        {R"({"v": 9223372036854775807})", std::numeric_limits<qint64>::max()},
        {R"({"v": -9223372036854775808})", std::numeric_limits<qint64>::min()},
        {R"({"v": 9223372036854775808})", std::nullopt},
        {R"({"v": 1e300})", std::nullopt},
        {R"({"v": 2.5})", std::nullopt},
        {R"({"v": 0.1})", std::nullopt},
        {R"({"v": "3"})", std::nullopt},
        {R"({"v": true})", std::nullopt},
    };
    // Cases with an expected value must read exactly and the rest must throw. 1e3 reads as 1000
    // because it is whole. 9223372036854775808 is one past qint64's maximum and throws, like 1e300
    // and the fractions.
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
    // "gone" is null and "absent" is missing. has() is false for both and string() throws for
    // both, so a null member is treated like no member.
    const StrictJson::ObjectReader reader(
        parse(R"({"name": "x", "gone": null, "when": "2025-03-14T09:30:05Z",
                  "id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "badId": "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}"})"),
        QStringLiteral("record"));
    EXPECT_TRUE(reader.has(QLatin1StringView("name")));
    EXPECT_FALSE(reader.has(QLatin1StringView("gone")));
    EXPECT_FALSE(reader.has(QLatin1StringView("absent")));
    EXPECT_THROW(reader.string(QLatin1StringView("gone")), JsonError);
    EXPECT_THROW(reader.string(QLatin1StringView("absent")), JsonError);
    // The Z-suffixed ISO text reads as UTC, and 1741944605 is its count of seconds since the
    // epoch.
    EXPECT_EQ(reader.date(QLatin1StringView("when")).toSecsSinceEpoch(), 1741944605);
    EXPECT_EQ(reader.id(QLatin1StringView("id")),
              QUuid(QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")));
    // The braced spelling of the same UUID is refused, so id() accepts only the bare hyphenated
    // form.
    EXPECT_THROW(reader.id(QLatin1StringView("badId")), JsonError);
    EXPECT_THROW(reader.date(QLatin1StringView("name")), JsonError);
    // A reader must be built over an object; an array makes the constructor throw.
    EXPECT_THROW(StrictJson::ObjectReader(parse("[1]"), QStringLiteral("record")), JsonError);
}

TEST(StrictJson, ErrorsNameTheMember)
{
    const StrictJson::ObjectReader reader(parse(R"({"seconds": "ten"})"), QStringLiteral("session"));
    try {
        reader.number(QLatin1StringView("seconds"));
        FAIL() << "expected an error";
    } catch (const JsonError& error) {
        // The message joins the reader's context, the quoted key, the type expected and the type
        // found.
        EXPECT_EQ(error.message(),
                  QStringLiteral("session \"seconds\": expected a number, found a string"));
    }
}

TEST(StrictJson, RefusesToWriteNumbersJsonCannotCarry)
{
    const QString what = QStringLiteral("seconds");
    // NaN and both infinities have no JSON number form, so fromDouble throws instead of writing
    // them.
    EXPECT_THROW(StrictJson::fromDouble(std::nan(""), what), JsonError);
    EXPECT_THROW(StrictJson::fromDouble(std::numeric_limits<double>::infinity(), what), JsonError);
    EXPECT_THROW(StrictJson::fromDouble(-std::numeric_limits<double>::infinity(), what), JsonError);
    // 0.1 must come back exactly equal, so fromDouble passes finite values through unrounded.
    EXPECT_EQ(StrictJson::fromDouble(0.1, what).toDouble(), 0.1);
    // A default QDateTime is invalid and has no text form to write.
    EXPECT_THROW(StrictJson::fromDate(QDateTime(), what), JsonError);
}

TEST(StrictJson, EncodesPrettyWithSortedKeysAndDecodesStrictly)
{
    QJsonObject object;
    object.insert(QLatin1StringView("zeta"), 1);
    object.insert(QLatin1StringView("alpha"), 0.1);
    object.insert(QLatin1StringView("Mid"), QStringLiteral("a/b"));
    // Keys are ordered case-sensitively, with uppercase "Mid" ahead of lowercase "alpha" as in
    // ordinal order.
    const QByteArray text = StrictJson::encode(object);
    EXPECT_LT(text.indexOf("\"Mid\""), text.indexOf("\"alpha\""));
    EXPECT_LT(text.indexOf("\"alpha\""), text.indexOf("\"zeta\""));
    // A newline in the output shows the indented, multi-line form.
    EXPECT_TRUE(text.contains('\n'));
    // Decoding the encoded text gives back an equal object, 0.1 and the slash included.
    EXPECT_EQ(StrictJson::decode(text), QJsonValue(object));

    // Truncated text, a bare top-level number and empty input all throw on decode; encode likewise
    // refuses a value that is no container.
    EXPECT_THROW(StrictJson::decode("{\"a\": "), JsonError);
    EXPECT_THROW(StrictJson::decode("17"), JsonError);
    EXPECT_THROW(StrictJson::decode(""), JsonError);
    EXPECT_THROW(StrictJson::encode(QJsonValue(3)), JsonError);
}
