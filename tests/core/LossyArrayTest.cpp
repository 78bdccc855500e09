/*
 * Tests LossyArray<FocusSession>::fromJson. It reads a JSON array element by element, keeps each
 * element that reads as a FocusSession in its original order, and counts the others in skipped.
 * Any value that is not an array fails as a whole with JsonError.
 */
#include "core/FocusSession.h"
#include "core/LossyArray.h"

#include <gtest/gtest.h>

using namespace pendril;

namespace {

FocusSession session(int minute)
{
    FocusSession s;
    s.id = QUuid::createUuid();
    s.start = QDateTime(QDate(2025, 3, 14), QTime(9, minute), Qt::UTC);
    s.end = s.start.addSecs(60);
    s.plannedSeconds = 60;
    s.actualSeconds = 60;
    s.completed = true;
    return s;
}

using Sessions = LossyArray<FocusSession>;

Sessions read(const QJsonArray& array)
{
    return Sessions::fromJson(array, QStringLiteral("sessions"));
}

} // namespace

TEST(LossyArray, SkipsAndCountsBadElementsKeepingOrder)
{
    const FocusSession a = session(1);
    const FocusSession b = session(2);
    const FocusSession c = session(3);
    QJsonObject badApps = c.toJson();
    // An app entry holding only a name makes this session's element unreadable, so the whole
    // session is skipped, not just the app.
    badApps.insert(QLatin1StringView("apps"), QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("x")}}});

    const struct {
        QJsonArray array;
        QList<FocusSession> kept;
        qint64 skipped;
    } cases[] = {
        {QJsonArray{}, {}, 0},
        {QJsonArray{a.toJson(), 17, b.toJson()}, {a, b}, 1},
        {QJsonArray{QJsonValue::Null, QJsonValue::Null}, {}, 2},
        {QJsonArray{QStringLiteral("x"), QJsonArray{}, true}, {}, 3},
        {QJsonArray{a.toJson(), badApps, b.toJson()}, {a, b}, 1},
        {QJsonArray{b.toJson(), a.toJson()}, {b, a}, 0},
    };
    for (const auto& c : cases) {
        const Sessions result = read(c.array);
        EXPECT_EQ(result.elements, c.kept);
        EXPECT_EQ(result.skipped, c.skipped);
        // Every input element is either kept or counted, none twice and none lost.
        EXPECT_EQ(result.elements.size() + result.skipped, c.array.size());
    }
}

TEST(LossyArray, FailsAsAWholeWhenNotAnArray)
{
    EXPECT_THROW(Sessions::fromJson(QJsonObject{{QStringLiteral("items"), QJsonArray{}}}, QStringLiteral("s")), JsonError);
    EXPECT_THROW(Sessions::fromJson(QJsonValue(3), QStringLiteral("s")), JsonError);
    // Null is not treated as an empty array.
    EXPECT_THROW(Sessions::fromJson(QJsonValue(QJsonValue::Null), QStringLiteral("s")), JsonError);
}
