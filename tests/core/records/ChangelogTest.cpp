/*
 * Tests decoding a changelog, an array of release entries, into ChangelogEntry values sorted
 * newest first. It also tests the dotted version comparison behind that sort, the filter that
 * keeps entries newer than a version, and each entry's release moment in a calendar's time zone.
 * The helpers build bare entries with empty lists and turn orderings into words, so that failures
 * print readably.
 */
#include "core/records/Changelog.h"

#include "core/json/StrictJson.h"
#include "support/TestZones.h"

#include <gtest/gtest.h>

#include <compare>

using namespace pendril;

namespace {

QStringList versions(const QList<ChangelogEntry>& entries)
{
    QStringList list;
    for (const ChangelogEntry& entry : entries) {
        list.append(entry.version);
    }
    return list;
}

ChangelogEntry entry(const QString& version, const QString& date = QStringLiteral("2025-01-01"))
{
    return ChangelogEntry{version, date, {}, {}, {}};
}

const char* orderName(std::strong_ordering order)
{
    return order < 0 ? "older" : (order > 0 ? "newer" : "same");
}

} // namespace

TEST(Changelog, DecodesEveryMemberAndIgnoresOthers)
{
    const QByteArray json = R"([
        {"version": "1.4", "date": "2025-03-14", "new": ["Tasks", "Goals"], "improved": ["Speed"],
         "fixed": ["Crash"], "highlight": true},
        {"version": "1.3", "date": "2025-02-01", "new": null},
        {"version": "1.2", "date": "2025-01-01", "new": [], "improved": null, "fixed": []}
    ])";
    const QList<ChangelogEntry> expected{
        ChangelogEntry{QStringLiteral("1.4"),
                       QStringLiteral("2025-03-14"),
                       {QStringLiteral("Tasks"), QStringLiteral("Goals")},
                       {QStringLiteral("Speed")},
                       {QStringLiteral("Crash")}},
        entry(QStringLiteral("1.3"), QStringLiteral("2025-02-01")),
        entry(QStringLiteral("1.2"), QStringLiteral("2025-01-01")),
    };
    // Missing or null lists decode as empty, unknown members such as "highlight" are ignored, and
    // an entry's id() is its version.
    EXPECT_EQ(Changelog::decode(json), expected);
    EXPECT_EQ(expected[0].id(), QStringLiteral("1.4"));
    // A different date alone makes two entries unequal.
    EXPECT_NE(expected[1], entry(QStringLiteral("1.3"), QStringLiteral("2025-02-02")));
    EXPECT_EQ(Changelog::decode("[]"), QList<ChangelogEntry>{});
}

TEST(Changelog, OneBadEntryFailsTheWholeDocument)
{
    const char* documents[] = {
        R"([{"version": "1.1", "date": "2025-01-01"}, {"version": "1.0"}])",
        R"([{"date": "2025-01-01"}])",
        R"([{"version": null, "date": "2025-01-01"}])",
        R"([{"version": 1.0, "date": "2025-01-01"}])",
        R"([{"version": "1.0", "date": "2025-01-01", "new": "Tasks"}])",
        R"([{"version": "1.0", "date": "2025-01-01", "fixed": ["Crash", 2]}])",
        R"([{"version": "1.0", "date": "2025-01-01", "improved": [null]}])",
        R"([{"version": "1.0", "date": "2025-01-01"}, "1.1"])",
        R"({"version": "1.0", "date": "2025-01-01"})",
        R"([{"version": "1.0", "date": "2025-01-01"})",
        "",
    };
    for (const char* document : documents) {
        // Any bad entry, bad list item, non-array top or broken text throws for the whole
        // document; no single entry is dropped.
        EXPECT_THROW(Changelog::decode(document), JsonError) << document;
    }
}

TEST(Changelog, SortsNewestFirstKeepingEqualVersionsInOrder)
{
    const QByteArray json = R"([
        {"version": "1.2", "date": "2025-01-01"},
        {"version": "1.0", "date": "2024-01-01"},
        {"version": "1.10", "date": "2025-03-01"},
        {"version": "1.0.0", "date": "2024-01-02"},
        {"version": "1.9", "date": "2025-02-01"},
        {"version": "1", "date": "2024-01-03"}
    ])";
    // 1.10 sorts above 1.9 because pieces compare as numbers. 1.0, 1.0.0 and 1 compare equal and
    // keep their input order, so the sort is stable.
    EXPECT_EQ(versions(Changelog::decode(json)),
              (QStringList{QStringLiteral("1.10"), QStringLiteral("1.9"), QStringLiteral("1.2"),
                           QStringLiteral("1.0"), QStringLiteral("1.0.0"), QStringLiteral("1")}));
}

TEST(Changelog, ComparesDottedVersionsPieceByPiece)
{
    const auto older = std::strong_ordering::less;
    const auto same = std::strong_ordering::equal;
    const auto newer = std::strong_ordering::greater;
    // Versions are split on dots, and empty or missing pieces count as 0. A piece that is not a
    // whole signed number also counts as 0. So "1.a" equals "1.0", "release2" equals 0 and is
    // therefore older than 1, and "2.0-beta" equals "2.0".
    const struct {
        const char* a;
        const char* b;
        std::strong_ordering expected;
    } cases[] = {
        {"1.0", "1.0.0", same},
        {"1.0.1", "1", newer},
        {"2", "1.99", newer},
        {"1.10", "1.9", newer},
        {"1.a", "1.0", same},
        {"release2", "1", older},
        {"2.0-beta", "2.0", same},
        {"2-beta", "1", older},
        {"1..2", "1.2", same},
        {".1.2.", "1.2", same},
        {"", "0", same},
        {"", "0.0.1", older},
        // Signs: "+" is allowed, and a negative piece sorts below 0.
        {"+1", "1", same},
        {"1.-1", "1", older},
        {"-", "0", same},
        // Anything but ASCII digits after the sign makes the piece 0: spaces too.
        {" 1", "1", older},
        {"1 ", "0", same},
        {"1e3", "0", same},
        {"0x10", "0", same},
        {"\u0661", "0", same},
        // The 64-bit range holds; beyond it a piece counts as 0 rather than wrapping.
        {"9223372036854775807", "9223372036854775806", newer},
        {"-9223372036854775808", "-9223372036854775807", older},
        {"9223372036854775808", "0", same},
        {"-9223372036854775809", "0", same},
        {"99999999999999999999.1", "0.1", same},
    };
    for (const auto& c : cases) {
        const QString a = QString::fromUtf8(c.a);
        const QString b = QString::fromUtf8(c.b);
        EXPECT_EQ(orderName(Changelog::compare(a, b)), orderName(c.expected))
            << c.a << " vs " << c.b;
        // Swapping the operands must reverse the result; 0 <=> expected turns less into greater
        // and leaves equal as it is.
        EXPECT_EQ(orderName(Changelog::compare(b, a)), orderName(0 <=> c.expected))
            << c.b << " vs " << c.a;
    }
}

TEST(Changelog, ListsTheEntriesAfterAVersion)
{
    const QList<ChangelogEntry> list{entry(QStringLiteral("1.10")), entry(QStringLiteral("1.9")),
                                     entry(QStringLiteral("1.2")), entry(QStringLiteral("1.1"))};
    // entries() keeps only the entries strictly newer than the given version. With nullopt it
    // keeps all of them, and since "1.10.0" equals the newest version it keeps none.
    EXPECT_EQ(versions(Changelog::entries(list, QStringLiteral("1.2"))),
              (QStringList{QStringLiteral("1.10"), QStringLiteral("1.9")}));
    EXPECT_EQ(Changelog::entries(list, std::nullopt), list);
    EXPECT_EQ(Changelog::entries(list, QStringLiteral("1.10.0")), QList<ChangelogEntry>{});
    // List order is kept; no sorting happens here.
    const QList<ChangelogEntry> unsorted{entry(QStringLiteral("2")), entry(QStringLiteral("3")),
                                         entry(QStringLiteral("1"))};
    // It filters by comparison, not by position, so with "1" it drops only the entry for 1 and
    // keeps 2 and 3 in their list order.
    EXPECT_EQ(versions(Changelog::entries(unsorted, QStringLiteral("1"))),
              (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
}

TEST(Changelog, ReleaseDateIsNoonOfTheDayInTheCalendarsZone)
{
    const Calendar berlin = test::calendar("Europe/Berlin");
    const auto utc = [](int year, int month, int day, int hour) {
        return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::UTC);
    };
    // Noon local time is converted to UTC. At a one-hour offset that gives 11:00, at the two-hour
    // summer offset 10:00, and at Kolkata's 5:30 offset 06:30.
    const struct {
        const char* date;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"2025-03-14", utc(2025, 3, 14, 11)},
        {"2025-07-01", utc(2025, 7, 1, 10)},
        {"2025-3-4", utc(2025, 3, 4, 11)},
        {"2025-03-14-rc", utc(2025, 3, 14, 11)},
        {"2025--03-14-", utc(2025, 3, 14, 11)},
        {"+2025-03-14", utc(2025, 3, 14, 11)},
        {"2025-03", std::nullopt},
        {"2025-03-1x", std::nullopt},
        {" 2025-03-14", std::nullopt},
        {"2025-03-14-1", std::nullopt},
        {"", std::nullopt},
        // Days that do not exist are refused, not rolled over into the next month or year.
        {"2025-02-29", std::nullopt},
        {"2025-13-01", std::nullopt},
        {"2025-00-10", std::nullopt},
        {"2024-02-29", utc(2024, 2, 29, 11)},
        {"99999999999-01-01", std::nullopt},
    };
    // The date is split on "-". Unpadded numbers, a leading "+", empty pieces and a trailing
    // non-numeric piece are accepted. Fewer than three numbers, a non-digit inside a number, a
    // leading space, a fourth number, an impossible day or month, or a year out of range each give
    // nullopt.
    for (const auto& c : cases) {
        EXPECT_EQ(entry(QStringLiteral("1"), QString::fromUtf8(c.date)).releaseDate(berlin),
                  c.expected)
            << c.date;
    }
    EXPECT_EQ(entry(QStringLiteral("1"), QStringLiteral("2025-03-14"))
                  .releaseDate(test::calendar("Asia/Kolkata")),
              QDateTime(QDate(2025, 3, 14), QTime(6, 30), Qt::UTC));
}
