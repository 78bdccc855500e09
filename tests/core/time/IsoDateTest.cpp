/*
 * Checks IsoDate's one text form for moments. format writes UTC to the whole second with a
 * trailing Z, parse accepts only that exact form, and canFormat says which moments fit it. The
 * last test compares format with Qt's own formatter on the whole-seconds value and parses each
 * text back, so all three must agree from year 1 to year 9999.
 */
#include "core/time/IsoDate.h"

#include "support/TestZones.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace pendril;

TEST(IsoDate, WritesUtcWithWholeSecondsTruncated)
{
    // The .700 of this millisecond count must be dropped, not rounded up to :06.
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(1741944605700, Qt::UTC);
    EXPECT_EQ(IsoDate::format(moment), QStringLiteral("2025-03-14T09:30:05Z"));
    // The same moment seen in another zone writes the same text.
    EXPECT_EQ(IsoDate::format(moment.toTimeZone(test::zone("Asia/Kolkata"))),
              QStringLiteral("2025-03-14T09:30:05Z"));
    // Before 1970 the fraction is still cut toward the past.
    EXPECT_EQ(IsoDate::format(QDateTime::fromMSecsSinceEpoch(-1, Qt::UTC)),
              QStringLiteral("1969-12-31T23:59:59Z"));
}

TEST(IsoDate, ReadsExactlyTheWrittenForm)
{
    const auto parsed = IsoDate::parse(u"2025-03-14T09:30:05Z");
    ASSERT_TRUE(parsed);
    // This is the millisecond count of the format test divided by 1000, so parse and format agree
    // on the same moment.
    EXPECT_EQ(parsed->toSecsSinceEpoch(), 1741944605);

    // Most entries differ from the accepted form in a single detail, so a failure points at the
    // one rule the parser let through.
    const char16_t* refused[] = {
        u"2025-03-14T09:30:05",       // no zone
        u"2025-03-14T09:30:05+01:00", // an offset
        u"2025-03-14T09:30:05.5Z",    // a fraction
        u"2025-02-30T09:30:05Z",      // no such day
        u"2025-03-14T24:00:00Z",      // no such hour
        u"2025-03-14 09:30:05Z",      // no "T"
        u"0000-01-01T00:00:00Z",      // year zero
        u"2025-3-14T09:30:05Z",       // short month
        u"+025-03-14T09:30:05Z",      // a sign in the year
        u"",
    };
    for (const char16_t* text : refused) {
        // The streamed text names the input that was wrongly accepted.
        EXPECT_FALSE(IsoDate::parse(text)) << QString::fromUtf16(text).toStdString();
    }
}

TEST(IsoDate, KnowsWhichMomentsHaveAForm)
{
    // Years 1 and 9999 bound the four-digit year the form can write. Year 10000 would need a fifth
    // digit, and a default QDateTime is invalid, so it has no moment to write.
    EXPECT_TRUE(IsoDate::canFormat(QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC)));
    EXPECT_TRUE(IsoDate::canFormat(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC)));
    EXPECT_FALSE(IsoDate::canFormat(QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC)));
    EXPECT_FALSE(IsoDate::canFormat(QDateTime()));
}

TEST(IsoDate, WritesEveryYearLikeQtsFormatterAndReadsItBack)
{
    // The millisecond parts check that wholeSeconds drops them before both formatters run and
    // before the parsed result is compared.
    const QDateTime moments[] = {
        QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(999, 12, 31), QTime(23, 59, 59), Qt::UTC),
        QDateTime(QDate(1900, 2, 28), QTime(12, 0, 1), Qt::UTC),
        QDateTime(QDate(1969, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
        QDateTime(QDate(2000, 2, 29), QTime(0, 0, 0, 1), Qt::UTC),
        QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59), Qt::UTC),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
    };
    for (const QDateTime& moment : moments) {
        const QString text = IsoDate::format(moment);
        EXPECT_EQ(text,
                  IsoDate::wholeSeconds(moment).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss'Z'")));
        // parse returns an optional, so an empty result never equals the expected moment.
        EXPECT_EQ(IsoDate::parse(text), IsoDate::wholeSeconds(moment)) << text.toStdString();
    }
}
