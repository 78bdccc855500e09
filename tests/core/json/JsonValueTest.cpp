/*
 * Tests JsonValue's strict parser, its number and string handling, its nesting limit and its
 * ArrayReader, which reads a top-level array one element at a time. Two tables drive most cases.
 * acceptedTexts must parse, and refusedTexts must fail with a message beginning "not valid JSON at
 * offset N: ". elementByElement and wholeElements each turn a text into a list of written-out
 * elements or a single error message. That lets the streaming reader be compared with a whole
 * parse on every table entry. JsonWriter writes each element back, so values are compared by their
 * text.
 */
#include "core/json/JsonValue.h"

#include "core/json/JsonWriter.h"

#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

using namespace pendril;

namespace {

// The parse error's message, or "" when the text parses.
std::string errorOf(const QByteArray& text)
{
    try {
        JsonValue::parse(text);
        return {};
    } catch (const JsonError& error) {
        // An empty return therefore means the text parsed.
        return error.message().toStdString();
    }
}

QByteArray nested(int depth)
{
    // depth opening brackets then as many closing ones, so nested(3) is "[[[]]]", valid and nested
    // depth levels deep.
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// Texts at the edges of the grammar that must parse: surrounding whitespace, a leading byte order
// mark, bare top-level scalars, negative zero, raw multi-byte UTF-8, and an exponent too small for
// a double, which reads as zero.
const char* const acceptedTexts[] = {
    "{}",
    "[]",
    " \t\r\n[1, 2.5, -0, 1E+2, -1.5e-3, true, false, null, \"x\", {}, []] \n",
    "\xEF\xBB\xBF{\"a\": 1}",
    "\"a lone string\"",
    "0",
    "{\"a\":{\"b\":[[{}]]}}",
    "[\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\", \"\x7F\"]",
    "[1e-400]",
};

// Each with the offset where reading stops.
const struct {
    // Offsets count bytes from the start of the text, a leading byte order mark included. For
    // "{\"a\": 1,}" it is 8, the closing brace after the trailing comma.
    QByteArray text;
    // A number outside double range is reported at its start, "[1e400]" at 1. A malformed one is
    // reported where it goes wrong, "[01]" at 2 and "[1.]" at 3.
    int offset;
} refusedTexts[] = {
    {"", 0},
    {"  ", 2},
    {"\xEF\xBB\xBF", 3},
    {"{,}", 1},
    {"[1,]", 3},
    {"{\"a\": 1,}", 8},
    {"[01]", 2},
    {"[1.]", 3},
    {"[.5]", 1},
    {"[+1]", 1},
    {"[-]", 2},
    {"[1e]", 3},
    {"[NaN]", 1},
    {"[Infinity]", 1},
    {"[-Infinity]", 2},
    {"[1e400]", 1},
    {"[-1.8e308]", 1},
    {"// note\n[]", 0},
    {"[] /* note */", 3},
    {"[1] [2]", 4},
    {"{'a': 1}", 1},
    {"{a: 1}", 1},
    {"{\"a\" 1}", 5},
    {"[1 2]", 3},
    {"[tru]", 1},
    {"{\"a\": 1", 7},
    {"[\"open", 6},
    {"[\"tab\there\"]", 5},
    {QByteArray("[\"nul\0\"]", 8), 5},
    {"[\"\\x\"]", 2},
    {"[\"\\u12\"]", 6},
    {"[\"\\uD800\"]", 2},
    {"[\"\\uDC00\\uD800\"]", 2},
    {"[\"\\uD800\\u0041\"]", 2},
    {"[\"\\uD800x\"]", 2},
    {"[\"\xC3\x28\"]", 2},
    {"[\"\xC0\xAF\"]", 2},
    {"[\"\xED\xA0\x80\"]", 2},
    {"[\"\xF4\x90\x80\x80\"]", 2},
    {"[\"\xE2\x82\"]", 2},
    {"[\"\x80\"]", 2},
    {"[\xC3\xA9]", 1},
};

// What a whole text gives when its array is read one element at a time, as the readers of long
// files do: each element's written form, or the error alone when there is one (whatever
// elements came before it). A text whose value is no array is parsed whole, as those readers
// then do.
QStringList elementByElement(const QByteArray& text)
{
    QStringList seen;
    try {
        // A JsonError from the constructor or from any next() ends the list with the message
        // alone.
        JsonValue::ArrayReader reader(text);
        if (!reader.isArray()) {
            // A text that is no array is parsed whole, so a malformed one still gives the same
            // error as wholeElements and a valid one gives "no array" in both.
            JsonValue::parse(text);
            return {QStringLiteral("no array")};
        }
        // Loops until next() returns an empty optional at the array's end.
        while (const std::optional<JsonValue> element = reader.next()) {
            // Each element goes inside a one-element array, the same wrapping wholeElements uses,
            // so both lists hold comparable text.
            JsonWriter json;
            json.beginArray();
            json.value(*element);
            json.endArray();
            seen.append(QString::fromUtf8(json.finish()));
        }
        // Once ended, next() must stay ended; another element here would show up as a mismatch.
        if (reader.next()) {
            seen.append(QStringLiteral("an element after the end"));
        }
    } catch (const JsonError& error) {
        // Elements read before the fault are dropped. A fault after good elements then gives the
        // same one-entry list as a whole parse, which yields nothing before throwing.
        return {error.message()};
    }
    return seen;
}

// The same, from the text parsed whole.
QStringList wholeElements(const QByteArray& text)
{
    QStringList seen;
    try {
        const JsonValue value = JsonValue::parse(text);
        if (!value.isArray()) {
            return {QStringLiteral("no array")};
        }
        for (const JsonValue& element : value.elements()) {
            JsonWriter json;
            json.beginArray();
            json.value(element);
            json.endArray();
            seen.append(QString::fromUtf8(json.finish()));
        }
    } catch (const JsonError& error) {
        // The list is still empty here, since parse throws before any element is written.
        seen.append(error.message());
    }
    return seen;
}

} // namespace

TEST(JsonValue, AcceptsOnlyStrictJson)
{
    for (const char* text : acceptedTexts) {
        // An empty message means no JsonError was thrown.
        EXPECT_EQ(errorOf(text), "") << text;
    }

    for (const auto& c : refusedTexts) {
        // rfind(..., 0) returning 0 checks that the message starts with the prefix and the exact
        // offset; the text after the colon is free.
        EXPECT_EQ(
            errorOf(c.text).rfind("not valid JSON at offset " + std::to_string(c.offset) + ": ", 0),
            0u)
            << c.text.toStdString() << " -> " << errorOf(c.text);
    }
}

TEST(JsonValue, ResolvesEscapesAndSurrogatePairs)
{
    const JsonValue value =
        JsonValue::parse(R"("q\" b\\ s\/ \b\f\n\r\t \u00e9\u20AC \uD83D\uDE00 \u0000.")");
    EXPECT_EQ(value.string(),
              QString::fromUtf16(u"q\" b\\ s/ \b\f\n\r\t é€ 😀 ") + QChar(u'\0') + u'.');
    // The explicit length 28 keeps the embedded NUL in the comparison. utf8() gives the resolved
    // bytes, not the escaped text.
    EXPECT_EQ(value.utf8(), QByteArrayView("q\" b\\ s/ \b\f\n\r\t \xC3\xA9\xE2\x82\xAC "
                                           "\xF0\x9F\x98\x80 \0.",
                                           28));
    // Raw UTF-8 needs no escape; a string without escapes reads straight from the text.
    EXPECT_EQ(JsonValue::parse("\"\xF0\x9F\x98\x80\"").string(), QString::fromUtf16(u"😀"));
    // An empty string literal reads as an empty QString.
    EXPECT_EQ(JsonValue::parse("\"\"").string(), QString());
}

TEST(JsonValue, StringsKeepEveryCharacterThroughAWriteAndARead)
{
    // A byte order mark is an ordinary character inside a string, at its start too.
    const char16_t* const texts[] = {
        u"\uFEFFWrite", u"\uFEFF", u"\uFEFF\uFEFF", u"Wr\uFEFFite", u"Write\uFEFF",
        u"a\u0000b",    u"\u0000", u"\U0001F600x",  u"\U0010FFFF",  u"",
    };
    // Each text is written as both a key and a value and read back; both must match exactly,
    // leading marks, NULs and characters beyond 16 bits included.
    for (const char16_t* text : texts) {
        // Not QString::fromUtf16: it too drops a leading U+FEFF.
        const QString original = QStringView(text).toString();
        JsonWriter json;
        json.beginObject();
        // toStdString gives UTF-8, so the key goes to the writer as bytes while the value goes as
        // a QString.
        json.member(original.toStdString(), original);
        json.endObject();
        const JsonValue read = JsonValue::parse(json.finish());
        // The object has one member, so begin() is that member.
        const JsonValue::Member member = *read.members().begin();
        EXPECT_EQ(member.value.string(), original) << original.toStdString();
        EXPECT_EQ(member.keyText(), original) << original.toStdString();
    }
    // A mark in front of the whole text is still skipped; one inside the first string is not.
    EXPECT_EQ(JsonValue::parse("\xEF\xBB\xBF\"\xEF\xBB\xBF"
                               "a\"")
                  .string(),
              QStringView(u"\uFEFFa").toString());
    // Lone surrogates are refused, escaped or encoded.
    EXPECT_THROW(JsonValue::parse(R"("\uD800")"), JsonError);
    // A low surrogate with no high one before it is refused too.
    EXPECT_THROW(JsonValue::parse(R"("a\uDC00")"), JsonError);
    EXPECT_THROW(JsonValue::parse("\"\xED\xA0\x80\""), JsonError);
}

TEST(JsonValue, KeepsIntegersWithin64BitsExactAndOtherNumbersAsDoubles)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    const struct {
        const char* text;
        std::optional<qint64> integer;
        double number;
    } cases[] = {
        {"9223372036854775807", max, 9223372036854775807.0},
        {"-9223372036854775808", min, -9223372036854775808.0},
        {"9223372036854775808", std::nullopt, 9223372036854775808.0},
        {"-9223372036854775809", std::nullopt, -9223372036854775808.0},
        {"123456789012345678901234567890", std::nullopt, 1.2345678901234568e29},
        {"0", 0, 0},
        // Either side of the 32 bits a number is kept in without a wide entry.
        {"2147483647", 2147483647, 2147483647.0},
        {"2147483648", 2147483648, 2147483648.0},
        {"-2147483648", -2147483648LL, -2147483648.0},
        {"-2147483649", -2147483649LL, -2147483649.0},
        {"-1", -1, -1},
        {"1e3", std::nullopt, 1000},
        {"2.5", std::nullopt, 2.5},
        {"0.1", std::nullopt, 0.1},
        {"1.7976931348623157e308", std::nullopt, std::numeric_limits<double>::max()},
        {"4.9e-324", std::nullopt, std::numeric_limits<double>::denorm_min()},
        {"1e-400", std::nullopt, 0},
    };
    // holdsInteger is true only for a literal with no fraction or exponent that fits qint64. One
    // past either limit falls back to a double and rounds to plus or minus 2^63.
    for (const auto& c : cases) {
        const JsonValue value = JsonValue::parse(c.text);
        ASSERT_TRUE(value.isNumber()) << c.text;
        EXPECT_EQ(value.holdsInteger(), c.integer.has_value()) << c.text;
        if (c.integer) {
            EXPECT_EQ(value.integer(), *c.integer) << c.text;
        }
        // number() works for both kinds, converting a held integer to a double.
        EXPECT_EQ(value.number(), c.number) << c.text;
    }
    // Negative zero keeps its sign.
    EXPECT_TRUE(std::signbit(JsonValue::parse("-0").number()));
    // -0 is kept as a double, not as the integer 0, which has no sign.
    EXPECT_FALSE(JsonValue::parse("-0").holdsInteger());
}

TEST(JsonValue, LimitsTheNestingDepth)
{
    // maxDepth levels parse. One more is refused, with the fault reported at offset 512, before
    // any closing bracket is read.
    EXPECT_EQ(errorOf(nested(JsonValue::maxDepth)), "");
    EXPECT_EQ(errorOf(nested(JsonValue::maxDepth + 1)),
              "not valid JSON at offset 512: nested too deeply");
    // The depth limit stops reading long before the end, so a huge run of unclosed openers of
    // either kind still yields an error message.
    EXPECT_NE(errorOf(QByteArray(1'000'000, '[')), "");
    EXPECT_NE(errorOf(QByteArray(100'000, '{')), "");
}

TEST(JsonValue, ReadsContainersInOrderAndTheLastOfARepeatedKey)
{
    const JsonValue object =
        JsonValue::parse(R"({"a": [1, [2, 3], {"x": 4}, "five"], "b": null, "a": "again"})");
    // size() counts all three members, the repeated key included, while find returns the last "a".
    EXPECT_EQ(object.size(), 3);
    EXPECT_EQ(object.find("a")->string(), QStringLiteral("again"));
    EXPECT_TRUE(object.find("b")->isNull());
    EXPECT_FALSE(object.find("c"));
    // An empty key finds nothing rather than matching any member.
    EXPECT_FALSE(object.find(""));

    QStringList keys;
    QList<JsonValue::Type> types;
    // members() keeps text order and repeated keys.
    for (const JsonValue::Member& member : object.members()) {
        keys.append(member.keyText());
        types.append(member.value.type());
    }
    EXPECT_EQ(keys, (QStringList{"a", "b", "a"}));
    EXPECT_EQ(types,
              (QList{JsonValue::Type::array, JsonValue::Type::null, JsonValue::Type::string}));

    // The elements step over nested containers.
    const JsonValue array = JsonValue::parse(R"([1, [2, 3], {"x": 4}, "five"])");
    QList<JsonValue::Type> elementTypes;
    for (const JsonValue& element : array.elements()) {
        elementTypes.append(element.type());
    }
    EXPECT_EQ(elementTypes, (QList{JsonValue::Type::number, JsonValue::Type::array,
                                   JsonValue::Type::object, JsonValue::Type::string}));

    // A value outlives the text and the value it came from.
    JsonValue kept;
    {
        QByteArray text(R"({"k": {"deep": "\u00e9"}})");
        // kept is copied out of a temporary parse, and overwriting the text afterwards shows the
        // value holds its own data.
        kept = *JsonValue::parse(text).find("k");
        text.fill('x');
    }
    EXPECT_EQ(kept.find("deep")->string(), QStringLiteral("é"));
}

TEST(JsonValue, AccessorsOfAnotherTypeAreProgrammingErrors)
{
    const JsonValue text = JsonValue::parse("\"x\"");
    // A wrong-type accessor throws std::logic_error, not JsonError, marking a coding mistake
    // rather than bad input.
    EXPECT_THROW(text.number(), std::logic_error);
    EXPECT_THROW(text.boolean(), std::logic_error);
    EXPECT_THROW(text.elements(), std::logic_error);
    EXPECT_THROW(text.find("x"), std::logic_error);
    // integer() on a non-integer number throws too, so callers check holdsInteger first.
    EXPECT_THROW(JsonValue::parse("2.5").integer(), std::logic_error);
    // A default JsonValue is null, so size() throws.
    EXPECT_THROW(JsonValue().size(), std::logic_error);
    EXPECT_TRUE(JsonValue().isNull());
}

TEST(JsonValue, ReadsAnArrayElementByElementAsStrictlyAsWhole)
{
    QList<QByteArray> texts;
    // Every accepted and refused text, plus the extras below, must give identical lists both ways.
    for (const char* text : acceptedTexts) {
        texts.append(text);
    }
    for (const auto& c : refusedTexts) {
        texts.append(c.text);
    }
    // An element whose fault comes after good ones; elements with escapes and wide numbers, so
    // that a reused tree starts clean; the nesting limit counts the array itself.
    texts += {"[1, {\"a\": [true]}, \"x\" 2]",
              "[\"a\\n\", 9007199254740993, \"b\", 1.5, \"c\\u00e9\", -0]",
              "[[], {}, [[]]]  \t",
              "[1, 2] ,",
              nested(JsonValue::maxDepth),
              nested(JsonValue::maxDepth + 1),
              "[" + nested(JsonValue::maxDepth - 1) + ", " + nested(JsonValue::maxDepth) + "]"};
    for (const QByteArray& text : texts) {
        EXPECT_EQ(elementByElement(text), wholeElements(text)) << text.toStdString();
    }
}

TEST(JsonValue, AnElementHeldPastTheNextStaysAsItWas)
{
    // Elements already returned must not change as the reader moves on, whether they hold escaped
    // strings or nested arrays.
    JsonValue::ArrayReader reader(R"([{"k": "first\n"}, {"k": "second\t"}, ["third"]])");
    ASSERT_TRUE(reader.isArray());
    const JsonValue first = *reader.next();
    const JsonValue second = *reader.next();
    const JsonValue third = *reader.next();
    // After three elements the array is done.
    EXPECT_FALSE(reader.next());
    EXPECT_EQ(first.find("k")->string(), QStringLiteral("first\n"));
    EXPECT_EQ(second.find("k")->string(), QStringLiteral("second\t"));
    EXPECT_EQ((*third.elements().begin()).string(), QStringLiteral("third"));
}
