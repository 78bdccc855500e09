/*
 * Tests the writer that turns begin, key, value and end calls into indented JSON text, comparing
 * finish() output byte for byte. The elementText helper wraps one value in a one-element array and
 * then cuts the wrapper off, since the writer refuses a bare scalar at the top. The cases cover
 * indentation, escaping, numbers that read back to the same bits, date and id forms, key order,
 * misuse, re-writing a parsed value and the exact bytes of a long history.
 */
#include "core/json/JsonWriter.h"

#include "core/json/JsonValue.h"
#include "core/json/StrictJson.h"
#include "support/SampleRecords.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <span>
#include <stdexcept>

using namespace pendril;

namespace {

// The JSON text of one value, written as the only element of an array.
QByteArray elementText(const auto& value)
{
    JsonWriter json;
    json.beginArray();
    json.value(value);
    json.endArray();
    const QByteArray text = json.finish();
    // finish() gives "[\n    X\n]\n", so dropping the 6-byte opening and the 3-byte closing leaves
    // X. For the value 1 the text is 10 bytes and mid(6, 1) is "1". Later lines of a multi-line X
    // keep the array's four extra spaces.
    return text.mid(6, text.size() - 9);
}

} // namespace

TEST(JsonWriter, WritesIndentedSortedMembersAndEmptyContainersInline)
{
    JsonWriter json;
    json.beginObject();
    json.key("array");
    json.beginArray();
    json.value(1);
    json.beginObject();
    json.endObject();
    json.beginArray();
    json.endArray();
    json.null();
    json.endArray();
    json.member("flag", false);
    json.key("object");
    json.beginObject();
    json.member("text", QStringLiteral("a/b"));
    json.endObject();
    // An empty optional writes no member at all, while an optional that holds 0 is written.
    json.member("skipped", std::optional<qint64>());
    json.member("zero", std::optional<qint64>(0));
    json.endObject();
    EXPECT_EQ(json.finish(), QByteArray(R"({
    "array": [
        1,
        {},
        [],
        null
    ],
    "flag": false,
    "object": {
        "text": "a/b"
    },
    "zero": 0
}
)"));
}

TEST(JsonWriter, EscapesTextAndWritesUtf8)
{
    const struct {
        QString text;
        QByteArray json;
    } cases[] = {
        {QStringLiteral("plain / slash"), R"("plain / slash")"},
        {QStringLiteral("q\" b\\"), R"("q\" b\\")"},
        {QStringLiteral("\b\f\n\r\t"), R"("\b\f\n\r\t")"},
        {QString(QChar(u'\0')) + QChar(0x1F) + QChar(0x7F), "\"\\u0000\\u001f\x7F\""},
        {QString::fromUtf16(u"é€😀"), "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
        // A lone surrogate has no UTF-8 form; it becomes U+FFFD.
        {QString(QChar(0xD800)) + u'x' + QChar(0xDC00), "\"\xEF\xBF\xBDx\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(elementText(c.text), c.json) << c.json.constData();
    }
    // The lone-surrogate case is left out here because U+FFFD cannot read back as the original
    // text.
    for (const auto& c : std::span(cases).first(5)) {
        EXPECT_EQ(JsonValue::parse(elementText(c.text)).string(), c.text) << c.json.constData();
    }
}

TEST(JsonWriter, WritesNumbersThatReadBackExactly)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    EXPECT_EQ(elementText(max), "9223372036854775807");
    EXPECT_EQ(elementText(min), "-9223372036854775808");
    EXPECT_EQ(JsonValue::parse(elementText(min)).integer(), min);

    const struct {
        double number;
        QByteArray json;
    } cases[] = {
        {0.1, "0.1"},
        {1500.0, "1500"},
        {-2.5, "-2.5"},
        {1e21, "1e+21"},
        {1.0 / 3, "0.3333333333333333"},
        {-0.0, "-0"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
    };
    // Whole doubles print without a fraction and 1e21 switches to exponent form. Each text reads
    // back to the same double, as the 16 digits do for 1/3.
    for (const auto& c : cases) {
        const QByteArray text = elementText(c.number);
        EXPECT_EQ(text, c.json);
        const double read = JsonValue::parse(text).number();
        // memcmp compares the bits, so -0 must come back as -0, which == would not tell apart from
        // 0.
        EXPECT_EQ(std::memcmp(&read, &c.number, sizeof read), 0) << text.constData();
    }

    for (const double number : {std::nan(""), std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()}) {
        JsonWriter json;
        json.beginObject();
        json.key("seconds");
        // NaN and both infinities have no JSON form, and the JsonError message starts with the
        // pending key, here "seconds".
        try {
            json.value(number);
            FAIL() << number;
        } catch (const JsonError& error) {
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("\"seconds\": ")))
                << error.message().toStdString();
        }
    }
}

TEST(JsonWriter, WritesDatesAndIdsInTheirOneForm)
{
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(1741944605999, Qt::UTC);
    // The 999 milliseconds are dropped, not rounded up, and the time is written in UTC with a Z.
    // An id is written in upper case without braces, and a null QDateTime or a five-digit year
    // throws.
    EXPECT_EQ(elementText(moment), R"("2025-03-14T09:30:05Z")");
    EXPECT_EQ(elementText(QUuid(QStringLiteral("{e621e1f8-c36c-495a-93fc-0c247a3e6e5f}"))),
              R"("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")");
    EXPECT_THROW(elementText(QDateTime()), JsonError);
    EXPECT_THROW(elementText(QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC)), JsonError);
}

TEST(JsonWriter, KeysMustAscendByCodePointWithinEachObject)
{
    const auto writes = [](std::initializer_list<QString> keys) {
        JsonWriter json;
        json.beginObject();
        for (const QString& key : keys) {
            json.key(key);
            json.beginObject();
            json.member("a", true); // every inner object starts its own order
            json.endObject();
        }
        json.endObject();
        return !json.finish().isEmpty();
    };
    // Keys are ordered by code point, so "B" comes before "a", and a key comes before any longer
    // key it begins, as "b" comes before "ba".
    EXPECT_TRUE(writes({"B", "a", "b", "ba"}));
    EXPECT_THROW(writes({"a", "a"}), std::logic_error);
    EXPECT_THROW(writes({"b", "a"}), std::logic_error);
    EXPECT_THROW(writes({"ba", "b"}), std::logic_error);
    // A key is all of its text, a NUL inside included.
    EXPECT_TRUE(writes({QString::fromUtf16(u"a\0b", 3), QString::fromUtf16(u"a\0c", 3)}));
    // Above U+D7FF code-point order differs from UTF-16 order.
    const QString privateUse = QString(QChar(0xE000));
    const QString emoji = QString::fromUtf16(u"😀");
    EXPECT_TRUE(writes({"z", QStringLiteral("é"), privateUse, emoji}));
    // U+E000 is the single UTF-16 unit 0xE000, but the emoji is the pair 0xD83D 0xDE00. By code
    // units the emoji would sort first; by its code point, U+1F600, it sorts last.
    EXPECT_THROW(writes({emoji, privateUse}), std::logic_error);
}

TEST(JsonWriter, MisuseIsAProgrammingError)
{
    const auto fails = [](const std::function<void(JsonWriter&)>& steps) {
        JsonWriter json;
        try {
            steps(json);
            json.finish();
        } catch (const std::logic_error&) {
            return true;
        }
        return false;
    };
    // The writer refuses a bare top-level scalar, a value with no key in an object, a key in an
    // array, a dangling key, a mismatched close, a container still open at finish() and a second
    // top-level value.
    EXPECT_TRUE(fails([](JsonWriter& json) { json.value(3); }));
    EXPECT_TRUE(fails([](JsonWriter& json) { json.value(QStringLiteral("top")); }));
    EXPECT_TRUE(fails([](JsonWriter& json) {
        json.beginObject();
        json.value(1);
    }));
    EXPECT_TRUE(fails([](JsonWriter& json) {
        json.beginArray();
        json.key("a");
    }));
    EXPECT_TRUE(fails([](JsonWriter& json) {
        json.beginObject();
        json.key("a");
        json.endObject();
    }));
    EXPECT_TRUE(fails([](JsonWriter& json) {
        json.beginObject();
        json.endArray();
    }));
    EXPECT_TRUE(fails([](JsonWriter& json) { json.beginArray(); }));
    EXPECT_TRUE(fails([](JsonWriter& json) {
        json.beginArray();
        json.endArray();
        json.beginArray();
    }));
    EXPECT_FALSE(fails([](JsonWriter& json) {
        json.beginArray();
        json.endArray();
    }));
}

TEST(JsonWriter, WritesAParsedValueBackSortedWithTheLastOfARepeatedKey)
{
    const QByteArray messy = R"({"z": [1, 2.5, -0, "\u00e9\n", {"b": 1, "a": null}], "a": {},
                                 "m": true, "a": 9223372036854775807})";
    // Of the repeated "a" only the last value is kept, and members are sorted at every depth. The
    // -0 stays -0, and the escaped é comes out as raw UTF-8.
    const QByteArray written = elementText(JsonValue::parse(messy));
    EXPECT_EQ(written, QByteArray(R"({
        "a": 9223372036854775807,
        "m": true,
        "z": [
            1,
            2.5,
            -0,
            "é\n",
            {
                "a": null,
                "b": 1
            }
        ]
    })"));
}

TEST(JsonWriter, WritesTheLongHistoryByteForByteAsItAlwaysHas)
{
    // The digest of what the writer made of this history before its indentation was
    // precomputed: files written by any version read and compare the same.
    const QByteArray text = StrictJson::encode(test::longHistory());
    EXPECT_EQ(text.size(), 26'897'166);
    EXPECT_EQ(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex(),
              QByteArray("c1a9da7853111da9102480470e6fc715bdb422e349ab34dc6a633482c48196f8"));
}

TEST(JsonWriter, IndentsEveryDepthByFourSpacesAroundTheCopiedLineBreaks)
{
    // Each level holds a member, then a list whose second element is the next level, so that
    // lines with and without a comma and closing lines occur at every depth.
    for (const int levels : {1, 3, 7, 8, 15, 16, 31, 32, 33, 64, 65, 100}) {
        JsonWriter json;
        QByteArray expected;
        const auto line = [&](int depth) { return '\n' + QByteArray(4 * depth, ' '); };
        for (int level = 0; level < levels; ++level) {
            // Each level opens two containers, its object and the list "b". So the object of level
            // n sits at depth 2n and its members at 2n + 1.
            const int depth = 2 * level;
            json.beginObject();
            json.member("a", qint64(level));
            json.key("b");
            json.beginArray();
            json.value(true);
            // For level 0 this gives "{\n    \"a\": 0,\n    \"b\": [\n        true". Later levels
            // begin with a comma, since each new object is its list's second element.
            expected += (level == 0 ? QByteArray() : ',' + line(depth)) + '{' + line(depth + 1) +
                        "\"a\": " + QByteArray::number(level) + ',' + line(depth + 1) + "\"b\": [" +
                        line(depth + 2) + "true";
        }
        for (int level = levels - 1; level >= 0; --level) {
            const int depth = 2 * level;
            json.endArray();
            json.endObject();
            // Closing runs from the innermost level outward: each list's bracket sits at its
            // object's member depth, then the brace sits at the object's depth. So level 0 ends
            // with "\n    ]\n}", and finish() then adds the last newline.
            expected += line(depth + 1) + ']' + line(depth) + '}';
        }
        expected += '\n';
        EXPECT_EQ(json.finish(), expected) << levels << " levels";
    }
}
