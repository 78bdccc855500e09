/*
 * Tests reading an array of focus sessions in which elements that fail to decode are skipped and
 * counted, so they do not fail the read. The read helper decodes each text twice: once from a
 * parsed JsonValue, and once element by element from the raw text. Both reads must keep the same
 * elements, skip count and first reason. The whole read still fails when the input is not an array
 * or, when streamed, is not well-formed.
 */
#include "core/json/LossyArray.h"

#include "core/records/FocusSession.h"
#include "support/JsonEdit.h"
#include "support/SampleRecords.h"

#include <gtest/gtest.h>

using namespace pendril;

namespace {

using Sessions = LossyArray<FocusSession>;

// Read both ways, which must agree: from the parsed array, and from the text one element at a
// time (as the history file is read).
Sessions read(const QByteArray& array)
{
    const Sessions parsed = Sessions::fromJson(JsonValue::parse(array), QStringLiteral("sessions"));
    Sessions streamed = Sessions::fromText(array, QStringLiteral("sessions"));
    EXPECT_EQ(streamed.elements, parsed.elements) << array.constData();
    EXPECT_EQ(streamed.skipped, parsed.skipped) << array.constData();
    EXPECT_EQ(streamed.firstReason, parsed.firstReason) << array.constData();
    return streamed;
}

} // namespace

TEST(LossyArray, SkipsAndCountsBadElementsKeepingOrder)
{
    const FocusSession a = test::minuteSession(1);
    const FocusSession b = test::minuteSession(2);
    const FocusSession c = test::minuteSession(3);
    const QByteArray aText = StrictJson::encode(a);
    const QByteArray bText = StrictJson::encode(b);
    // badApps is a valid session except for one app entry that has no "bundleID", so its failure
    // is raised inside a nested record and reported with that record's name.
    const QByteArray badApps =
        test::withMember(StrictJson::encode(c), "apps", R"([{"name": "x"}])");

    const struct {
        QByteArray array;
        QList<FocusSession> kept;
        qint64 skipped;
        // Only the first skipped element's reason is worded.
        QString firstReason;
    } cases[] = {
        {"[]", {}, 0, ""},
        {test::arrayOf({aText, "17", bText}),
         {a, b},
         1,
         "session: expected an object, found a number"},
        {"[null, {}]", {}, 2, "session: expected an object, found null"},
        {R"([{}, "x", [], true])", {}, 4, R"(session "id" is missing)"},
        {test::arrayOf({aText, badApps, bText}), {a, b}, 1, R"(app usage "bundleID" is missing)"},
        {test::arrayOf({test::withMember(aText, "phase", R"("lunch")"), badApps}),
         {},
         2,
         R"(session "phase": "lunch" is not a phase)"},
        {test::arrayOf({test::withMember(aText, "end", "5"), aText}),
         {a},
         1,
         R"(session "end": expected a string, found a number)"},
        {test::arrayOf({bText, aText}), {b, a}, 0, ""},
    };
    for (const auto& c : cases) {
        const Sessions result = read(c.array);
        EXPECT_EQ(result.elements, c.kept) << c.array.constData();
        EXPECT_EQ(result.skipped, c.skipped) << c.array.constData();
        EXPECT_EQ(result.firstReason, c.firstReason) << c.array.constData();
        // No element goes unaccounted for: kept plus skipped equals the array's length. For
        // example, the case with "17" gives 2 + 1 = 3.
        EXPECT_EQ(result.elements.size() + result.skipped, JsonValue::parse(c.array).size());
    }
}

TEST(LossyArray, SharesRepeatedAppTextsAcrossTheRead)
{
    FocusSession a = test::minuteSession(1);
    a.apps = QList<AppUsage>{{QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), 60}};
    FocusSession b = test::minuteSession(2);
    b.apps = QList<AppUsage>{{QStringLiteral("org.example.Editor"), QStringLiteral("Editor"), 30},
                             {QStringLiteral("org.example.Mail"), QStringLiteral("Mail"), 30}};
    const Sessions result = read(test::arrayOf({StrictJson::encode(a), StrictJson::encode(b)}));
    ASSERT_EQ(result.elements, (QList<FocusSession>{a, b}));
    // Both sessions begin with the same id and name pair, so they must point at one buffer. Mail's
    // id is a different text with a buffer of its own.
    const AppUsage& first = result.elements[0].apps->at(0);
    const AppUsage& again = result.elements[1].apps->at(0);
    // One copy of each text: the same characters in memory.
    EXPECT_EQ(first.bundleID.constData(), again.bundleID.constData());
    EXPECT_EQ(first.name.constData(), again.name.constData());
    EXPECT_NE(first.bundleID.constData(), result.elements[1].apps->at(1).bundleID.constData());
}

TEST(LossyArray, FailsAsAWholeWhenNotAnArray)
{
    // An object, a number and null are each refused with JsonError by both readers, rather than
    // read as an empty list.
    for (const char* json : {R"({"items": []})", "3", "null"}) {
        EXPECT_THROW(Sessions::fromJson(JsonValue::parse(json), QStringLiteral("sessions")),
                     JsonError)
            << json;
        EXPECT_THROW(Sessions::fromText(json, QStringLiteral("sessions")), JsonError) << json;
    }
    // Read element by element, a text that is not well-formed fails as a whole too, after
    // elements that decoded.
    const QByteArray good = StrictJson::encode(test::minuteSession(1));
    // Both the "x" after a complete array and the bare "nul" break the text only after earlier
    // elements have decoded, yet fromText still throws.
    for (const QByteArray& text : {test::arrayOf({good, good}) + "x", "[" + good + ", nul]"}) {
        EXPECT_THROW(Sessions::fromText(text, QStringLiteral("sessions")), JsonError)
            << text.constData();
    }
}
