/*
 * Checks how a FocusSession is written by StrictJson::encode and read back by
 * FocusSession::fromJson: the exact written text, round trips, dates cut to whole seconds,
 * tolerance of nulls and unknown keys, rejection of any malformed member, and failure to encode
 * numbers JSON has no form for. The helpers build a completed 25-minute focus session and wrap the
 * encode and parse steps, so each test can edit the JSON text with test::withMember in between.
 */
#include "core/records/FocusSession.h"

#include "core/json/StrictJson.h"
#include "support/JsonEdit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pendril;

namespace {

// A finished 1500-second focus: the start is 09:30:05 UTC, so the end is 09:55:05 UTC.
FocusSession sample()
{
    FocusSession session;
    session.id = QUuid::createUuid();
    session.start = QDateTime(QDate(2025, 3, 14), QTime(9, 30, 5), Qt::UTC);
    session.end = session.start.addSecs(1500);
    session.phase = Phase::focus;
    session.plannedSeconds = 1500;
    session.actualSeconds = 1500;
    session.completed = true;
    return session;
}

QByteArray encoded(const FocusSession& session)
{
    return StrictJson::encode(session);
}

FocusSession decoded(const QByteArray& text)
{
    return FocusSession::fromJson(JsonValue::parse(text));
}

} // namespace

TEST(FocusSession, JsonFormLeavesOutMissingOptionalsAndRoundTrips)
{
    FocusSession session = sample();
    // A fixed id keeps the expected text stable; it is written in upper case without braces, the
    // keys come in alphabetical order, and taskID and apps are left out while unset.
    session.id = QUuid(QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
    EXPECT_EQ(encoded(session), QByteArray(R"({
    "actualSeconds": 1500,
    "completed": true,
    "end": "2025-03-14T09:55:05Z",
    "id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F",
    "phase": "focus",
    "plannedSeconds": 1500,
    "start": "2025-03-14T09:30:05Z"
}
)"));
    EXPECT_EQ(decoded(encoded(session)), session);

    // An empty app list is not the same as none: it is written as "apps": [] and read back as an
    // empty list, so the session still compares equal.
    session.apps = QList<AppUsage>{};
    const QByteArray withEmptyApps = encoded(session);
    EXPECT_TRUE(withEmptyApps.contains("\"apps\": [],\n")) << withEmptyApps.constData();
    EXPECT_FALSE(withEmptyApps.contains("taskID"));
    EXPECT_EQ(decoded(withEmptyApps), session);

    // AppUsage::away may be listed as an entry beside real apps and must survive the round trip
    // unchanged.
    session.taskID = QUuid::createUuid();
    session.apps =
        QList<AppUsage>{{QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal"), 900},
                        {AppUsage::away, QStringLiteral("Away"), 600}};
    session.phase = Phase::longBreak;
    EXPECT_EQ(decoded(encoded(session)), session);
}

TEST(FocusSession, WrittenDatesKeepWholeSecondsOnly)
{
    FocusSession session = sample();
    // The 700 ms fraction is dropped, not rounded up, so 1741944605700 ms is read back as
    // 1741944605000 ms.
    session.start = QDateTime::fromMSecsSinceEpoch(1741944605700, Qt::UTC);
    const FocusSession read = decoded(encoded(session));
    EXPECT_EQ(read.start.toMSecsSinceEpoch(), 1741944605000);
}

TEST(FocusSession, EmptyOptionalsAndUnknownKeysAreIgnoredOnReading)
{
    QByteArray json = encoded(sample());
    // A null taskID or apps is read as absent, and an unknown key such as colour is skipped rather
    // than failing the record.
    json = test::withMember(json, "taskID", "null");
    json = test::withMember(json, "apps", "null");
    json = test::withMember(json, "colour", R"("blue")");
    const FocusSession read = decoded(json);
    EXPECT_FALSE(read.taskID);
    EXPECT_FALSE(read.apps);
}

TEST(FocusSession, AnyBadMemberFailsTheRecord)
{
    const QByteArray good = encoded(sample());
    const struct {
        const char* key;
        std::optional<std::string_view> value;
    } bad[] = {
        {"start", std::nullopt},
        {"id", R"("not-an-id")"},
        {"id", R"("{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}")"},
        {"phase", R"("Focus")"},
        {"phase", R"(" focus")"},
        {"completed", "1"},
        {"plannedSeconds", R"("1500")"},
        {"end", R"("2025-03-14T09:55:05")"},
        {"taskID", "7"},
        {"apps", R"([{"bundleID": "a"}])"},
        {"apps", "{}"},
    };
    // Each case changes one member of a valid record and must throw JsonError. The cases cover an
    // id in braces, a phase whose case or spacing differs from the raw value, a number given for a
    // bool, a string given for a number, an end date without the Z zone, and app entries that are
    // incomplete or not a list.
    for (const auto& c : bad) {
        const QByteArray json = test::withMember(good, c.key, c.value);
        EXPECT_THROW(decoded(json), JsonError) << json.constData();
    }
    // A top-level value that is not an object fails as well.
    EXPECT_THROW(FocusSession::fromJson(JsonValue::parse("17")), JsonError);
}

// Reading checks each value on its own: an end before the start and a negative actual length are
// both kept as given.
TEST(FocusSession, ValuesAreTakenUnrelated)
{
    QByteArray json = encoded(sample());
    json = test::withMember(json, "end", R"("2000-01-01T00:00:00Z")");
    json = test::withMember(json, "actualSeconds", "-5");
    const FocusSession read = decoded(json);
    EXPECT_LT(read.end, read.start);
    EXPECT_EQ(read.actualSeconds, -5);
}

TEST(FocusSession, EncodingFailsOnNumbersJsonCannotCarry)
{
    FocusSession session = sample();
    // NaN and infinity have no JSON form, so encoding throws instead of writing text that could
    // not be read back.
    session.actualSeconds = std::nan("");
    EXPECT_THROW(encoded(session), JsonError);
    session = sample();
    session.apps = QList<AppUsage>{{QStringLiteral("a"), QStringLiteral("A"), INFINITY}};
    EXPECT_THROW(encoded(session), JsonError);
}
