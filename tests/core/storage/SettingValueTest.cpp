/*
 * Reads a SettingValue from a JSON object with "type" and "value" members into one of five payload
 * kinds: bool, int, double, string or string list. Any mismatch between the named type and the
 * value is refused with JsonError, and the same shape is written back through StrictJson. The
 * tests also check the round trip to and from a DefaultsValue variant, which keeps the variant's
 * alternative. Equality needs the same kind and an equal payload, and texts compare under
 * canonical equivalence.
 */
#include "core/storage/SettingValue.h"

#include "core/json/StrictJson.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pendril;

namespace {

// Every text passed in below is well-formed JSON, so the refused cases exercise the setting rules
// rather than the syntax.
JsonValue json(const QByteArray& text)
{
    return JsonValue::parse(text);
}

} // namespace

TEST(SettingValue, ReadsEachKindStrictly)
{
    // The int minimum must come back exact, which a trip through double would not give. An
    // integral number is accepted where a double is named, and an unknown member such as "extra"
    // is ignored.
    const struct {
        const char* text;
        DefaultsValue expected;
    } good[] = {
        {R"({"type": "bool", "value": true})", true},
        {R"({"type": "int", "value": 25})", qint64(25)},
        {R"({"type": "int", "value": -9223372036854775808})", std::numeric_limits<qint64>::min()},
        {R"({"type": "double", "value": 25})", 25.0},
        {R"({"type": "double", "value": 0.6})", 0.6},
        {R"({"type": "string", "value": "Deep Work"})", QStringLiteral("Deep Work")},
        {R"({"type": "strings", "value": []})", QStringList{}},
        {R"({"type": "strings", "value": ["a", "b"], "extra": 1})", QStringList{"a", "b"}},
    };
    for (const auto& c : good) {
        const SettingValue value = SettingValue::fromJson(json(c.text));
        EXPECT_EQ(value.defaultsValue(), c.expected) << c.text;
    }

    // Each refused document breaks one rule. They cover a fraction or out-of-range number for int,
    // a number for bool, a string for double, a list with a non-string, a missing or non-string
    // type, and a missing or null value.
    const char* bad[] = {
        R"({"type": "int", "value": 2.5})",
        R"({"type": "int", "value": 1e300})",
        R"({"type": "bool", "value": 1})",
        R"({"type": "double", "value": "1"})",
        R"({"type": "strings", "value": ["a", 3]})",
        R"({"value": true})",
        R"({"type": 1, "value": true})",
        R"({"type": "string"})",
        R"({"type": "string", "value": null})",
    };
    for (const char* text : bad) {
        EXPECT_THROW(SettingValue::fromJson(json(text)), JsonError) << text;
    }
    // A top-level value that is not an object is refused too.
    EXPECT_THROW(SettingValue::fromJson(json("true")), JsonError);
}

TEST(SettingValue, AnUnknownTypeIsNamedAsRead)
{
    // Type names match exactly, so a capital letter, an unknown name and a leading space all fail.
    // The message repeats the type text exactly as it was read.
    for (const char* type : {"Bool", "date", " int"}) {
        try {
            SettingValue::fromJson(json(R"({"type": ")" + QByteArray(type) + R"(", "value": 0})"));
            FAIL() << type;
        } catch (const JsonError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Unknown setting type ") + type);
        }
    }
}

TEST(SettingValue, WritesTypeAndValueAndReadsBackEqual)
{
    const DefaultsValue values[] = {
        false, std::numeric_limits<qint64>::max(), 25.0, QStringLiteral("ä"), QStringList{"x", "y"},
    };
    const char* types[] = {"bool", "int", "double", "string", "strings"};
    // values and types are parallel: index i of one names the kind of index i of the other.
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const SettingValue value(values[i]);
        // Through the document text, so that a large integer must survive being written out.
        const QByteArray written = StrictJson::encode(value);
        EXPECT_TRUE(written.startsWith("{\n    \"type\": \"" + QByteArray(types[i]) +
                                       "\",\n    \"value\": "))
            << written.constData();
        EXPECT_EQ(SettingValue::fromJson(json(written)), value) << types[i];
    }
    // NaN and infinity have no JSON number form, so encoding them throws instead of producing a
    // document.
    EXPECT_THROW(StrictJson::encode(SettingValue(std::nan(""))), JsonError);
    EXPECT_THROW(StrictJson::encode(SettingValue(std::numeric_limits<double>::infinity())),
                 JsonError);
}

TEST(SettingValue, ComesFromAndGoesBackToStoredDefaultsInTheirKind)
{
    EXPECT_EQ(SettingValue::fromDefaultsValue(std::nullopt), std::nullopt);
    for (const DefaultsValue& stored :
         {DefaultsValue(true), DefaultsValue(qint64(1)), DefaultsValue(0.6), DefaultsValue(25.0),
          DefaultsValue(QStringList{})}) {
        const auto value = SettingValue::fromDefaultsValue(stored);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->defaultsValue(), stored);
        // Checking the alternative index shows that a whole-number double such as 25.0 comes back
        // as a double and not as qint64.
        EXPECT_EQ(value->defaultsValue().index(), stored.index());
    }
}

TEST(SettingValue, EqualOnlyInTheSameKindWithEqualPayloads)
{
    const double nan = std::nan("");
    // Kind is compared before payload, so integer 1 differs from 1.0 and true differs from 1. NaN
    // is unequal to itself, as a double is.
    EXPECT_NE(SettingValue(qint64(1)), SettingValue(1.0));
    EXPECT_NE(SettingValue(true), SettingValue(qint64(1)));
    EXPECT_NE(SettingValue(nan), SettingValue(nan));
    // String lists compare element by element in order, so both order and duplicates count.
    EXPECT_NE(SettingValue(QStringList{"a", "b"}), SettingValue(QStringList{"b", "a"}));
    EXPECT_NE(SettingValue(QStringList{"a"}), SettingValue(QStringList{"a", "a"}));
    EXPECT_EQ(SettingValue(QStringList{"a", "b"}), SettingValue(QStringList{"a", "b"}));
    EXPECT_EQ(SettingValue(1.0), SettingValue(1.0));
    // Texts compare under canonical equivalence: é composed and decomposed.
    EXPECT_EQ(SettingValue(QStringLiteral("\u00E9")), SettingValue(QStringLiteral("e\u0301")));
    EXPECT_EQ(SettingValue(QStringList{QStringLiteral("\u00E9")}),
              SettingValue(QStringList{QStringLiteral("e\u0301")}));
}
