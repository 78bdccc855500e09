/*
 * Checks how a FocusSession is written to and read from JSON. toJson leaves out unset optionals,
 * writes dates as whole-second UTC strings and ids upper-case without braces, and throws JsonError
 * on numbers JSON cannot hold. fromJson throws JsonError when any member has the wrong shape or
 * type. It passes over unknown keys and null optionals, and takes values without checking them
 * against each other. sample builds one completed focus session, which each test changes member by
 * member.
 */
#include "core/FocusSession.h"
#include "core/StrictJson.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pendril;

namespace {

FocusSession sample()
{
    FocusSession session;
    session.id = QUuid::createUuid();
    // The start is in whole seconds and UTC, so writing and reading give back an equal session.
    session.start = QDateTime(QDate(2025, 3, 14), QTime(9, 30, 5), Qt::UTC);
    session.end = session.start.addSecs(1500);
    session.phase = Phase::focus;
    session.plannedSeconds = 1500;
    session.actualSeconds = 1500;
    session.completed = true;
    return session;
}

// The object is taken by value, so each bad case is a separate copy of the good one.
QJsonObject withMember(QJsonObject object, const char* key, const QJsonValue& value)
{
    object.insert(QLatin1StringView(key), value);
    return object;
}

} // namespace

TEST(FocusSession, JsonFormLeavesOutMissingOptionalsAndRoundTrips)
{
    FocusSession session = sample();
    QJsonObject json = session.toJson();
    // apps and taskID are absent because both optionals are unset.
    EXPECT_EQ(json.keys(), (QStringList{"actualSeconds", "completed", "end", "id", "phase",
                                        "plannedSeconds", "start"}));
    EXPECT_EQ(json.value(QLatin1StringView("start")).toString(), QStringLiteral("2025-03-14T09:30:05Z"));
    EXPECT_EQ(json.value(QLatin1StringView("id")).toString(), session.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(json.value(QLatin1StringView("phase")).toString(), QStringLiteral("focus"));
    EXPECT_EQ(FocusSession::fromJson(json), session);

    // An empty list is not the same as a missing one. It is written as an empty array and read
    // back as an empty list, not as unset.
    session.apps = QList<AppUsage>{};
    json = session.toJson();
    EXPECT_TRUE(json.value(QLatin1StringView("apps")).isArray());
    EXPECT_TRUE(json.value(QLatin1StringView("apps")).toArray().isEmpty());
    EXPECT_FALSE(json.contains(QLatin1StringView("taskID")));
    EXPECT_EQ(FocusSession::fromJson(json), session);

    session.taskID = QUuid::createUuid();
    session.apps = QList<AppUsage>{{QStringLiteral("org.gnome.Terminal"), QStringLiteral("Terminal"), 900},
                                   {AppUsage::away, QStringLiteral("Away"), 600}};
    session.phase = Phase::longBreak;
    // Also round-trips through StrictJson text, this time with a task id, the away marker and a
    // long break.
    EXPECT_EQ(FocusSession::fromJson(StrictJson::decode(StrictJson::encode(session.toJson()))), session);
}

TEST(FocusSession, WrittenDatesKeepWholeSecondsOnly)
{
    FocusSession session = sample();
    // The start is 700 ms past a whole second. It reads back as ...605000, so the milliseconds are
    // dropped rather than rounded up.
    session.start = QDateTime::fromMSecsSinceEpoch(1741944605700, Qt::UTC);
    const FocusSession read = FocusSession::fromJson(session.toJson());
    EXPECT_EQ(read.start.toMSecsSinceEpoch(), 1741944605000);
}

TEST(FocusSession, EmptyOptionalsAndUnknownKeysAreIgnoredOnReading)
{
    QJsonObject json = sample().toJson();
    // Null optionals read as unset, and the unknown colour key is ignored.
    json.insert(QLatin1StringView("taskID"), QJsonValue::Null);
    json.insert(QLatin1StringView("apps"), QJsonValue::Null);
    json.insert(QLatin1StringView("colour"), QStringLiteral("blue"));
    const FocusSession read = FocusSession::fromJson(json);
    EXPECT_FALSE(read.taskID);
    EXPECT_FALSE(read.apps);
}

TEST(FocusSession, AnyBadMemberFailsTheRecord)
{
    const QJsonObject good = sample().toJson();
    QJsonObject withoutStart = good;
    withoutStart.remove(QLatin1StringView("start"));
    QJsonArray badApps;
    badApps.append(QJsonObject{{QStringLiteral("bundleID"), QStringLiteral("a")}});
    // Each case breaks one member: a missing start, an id that is not a uuid or has braces, a
    // phase with the wrong case or a leading space, completed as a number, plannedSeconds as text,
    // an end without a zone, a numeric taskID, an app with only a bundle id, and apps as an
    // object.
    const QJsonObject bad[] = {
        withoutStart,
        withMember(good, "id", QStringLiteral("not-an-id")),
        withMember(good, "id", QStringLiteral("{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}")),
        withMember(good, "phase", QStringLiteral("Focus")),
        withMember(good, "phase", QStringLiteral(" focus")),
        withMember(good, "completed", 1),
        withMember(good, "plannedSeconds", QStringLiteral("1500")),
        withMember(good, "end", QStringLiteral("2025-03-14T09:55:05")),
        withMember(good, "taskID", 7),
        withMember(good, "apps", badApps),
        withMember(good, "apps", QJsonObject{}),
    };
    for (const QJsonObject& json : bad) {
        EXPECT_THROW(FocusSession::fromJson(json), JsonError) << StrictJson::encode(json).toStdString();
    }
    // A value that is not an object fails as well.
    EXPECT_THROW(FocusSession::fromJson(QJsonValue(17)), JsonError);
}

TEST(FocusSession, ValuesAreTakenUnrelated)
{
    QJsonObject json = sample().toJson();
    json.insert(QLatin1StringView("end"), QStringLiteral("2000-01-01T00:00:00Z"));
    json.insert(QLatin1StringView("actualSeconds"), -5);
    const FocusSession read = FocusSession::fromJson(json);
    // An end before the start and a negative actual length are read as they are, because fromJson
    // checks no member against another.
    EXPECT_LT(read.end, read.start);
    EXPECT_EQ(read.actualSeconds, -5);
}

TEST(FocusSession, EncodingFailsOnNumbersJsonCannotCarry)
{
    FocusSession session = sample();
    // NaN and infinity have no JSON form, so toJson throws rather than writing them.
    session.actualSeconds = std::nan("");
    EXPECT_THROW(session.toJson(), JsonError);
    session = sample();
    session.apps = QList<AppUsage>{{QStringLiteral("a"), QStringLiteral("A"), INFINITY}};
    EXPECT_THROW(session.toJson(), JsonError);
}
