/*
 * Checks LocaleFormat's locale-aware texts against exact strings for several locales: dates
 * without the weekday, the hour alone, month and day, short times, and the abbreviated date with
 * time. Each table loop builds a QLocale from the row's name and tags failures with SCOPED_TRACE,
 * so a failing row names its locale and the other rows still run. Expected strings are UTF-8
 * literals read with fromUtf8.
 */
#include "core/time/LocaleFormat.h"

#include <gtest/gtest.h>

using namespace pendril;

TEST(LocaleFormat, DatesWithoutTheWeekdayInEachLocalesOwnOrder)
{
    // 2026-03-05 is a Thursday.
    const QDate date(2026, 3, 5);
    const struct {
        const char* locale;
        const char* longDate;
        const char* abbreviated;
    } cases[] = {
        {"en_US", "March 5, 2026", "Mar 5, 2026"}, {"en_GB", "5 March 2026", "5 Mar 2026"},
        {"de_DE", "5. März 2026", "5. März 2026"}, {"fr_FR", "5 mars 2026", "5 mars 2026"},
        {"ja_JP", "2026年3月5日", "2026年3月5日"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const QLocale locale(QString::fromLatin1(c.locale));
        const QString longDate = LocaleFormat::longDate(date, locale);
        EXPECT_EQ(longDate, QString::fromUtf8(c.longDate));
        // Qt numbers weekdays from Monday as 1, so dayName(4) is this date's weekday, Thursday,
        // spelled in the locale's own language.
        EXPECT_FALSE(longDate.contains(locale.dayName(4))) << "no weekday";
        EXPECT_EQ(LocaleFormat::abbreviatedDate(date, locale), QString::fromUtf8(c.abbreviated));
    }
}

TEST(LocaleFormat, TheHourAloneKeepsTheLocalesClock)
{
    const struct {
        const char* locale;
        QTime time;
        const char* hour;
    } cases[] = {
        {"en_US", QTime(9, 30), "9 AM"},
        {"en_US", QTime(21, 0), "9 PM"},
        {"de_DE", QTime(21, 45), "21"},
        {"ja_JP", QTime(9, 5), "9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.hour);
        const QLocale locale(QString::fromLatin1(c.locale));
        // 9:30 gives "9 AM" and 21:45 gives "21", so the minutes are cut, not rounded up to the
        // next hour.
        const QString hour = LocaleFormat::hour(c.time, locale);
        EXPECT_EQ(hour, QString::fromUtf8(c.hour));
        // 'm' is the minute letter in Qt format strings; the hour format must carry none for any
        // of these locales.
        EXPECT_FALSE(LocaleFormat::hourFormat(locale).contains(u'm'));
    }
}

TEST(LocaleFormat, AbbreviatedDateWithShortTime)
{
    const QLocale us(QStringLiteral("en_US"));
    // Only the expected text is normalised, turning the narrow no-break space into a plain one, so
    // abbreviatedDateTime itself must write a plain space before PM.
    EXPECT_EQ(LocaleFormat::abbreviatedDateTime(QDateTime(QDate(2026, 3, 5), QTime(14, 7)), us),
              QStringLiteral("Mar 5, 2026 2:07\u202fPM").replace(u'\u202f', u' '));
}

TEST(LocaleFormat, MonthAndDayInEachLocalesOwnForm)
{
    // The 13th cannot be read as a month, so a day and month in swapped order shows up in every
    // row.
    const QDate date(2026, 12, 13);
    const struct {
        const char* locale;
        const char* monthDay;
    } cases[] = {
        // The year goes with what tied it to the rest: a comma, a word, a unit after it.
        {"en_US", "Dec 13"},  {"en_GB", "13 Dec"},    {"de_DE", "13. Dez."},
        {"fr_FR", "13 déc."}, {"ja_JP", "12月13日"},  {"ko_KR", "12월 13일"},
        {"ru_RU", "13 дек."}, {"es_ES", "13 de dic"}, {"lv_LV", "13. dec."},
        {"C", "13 Dec"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const QLocale locale(QString::fromLatin1(c.locale));
        EXPECT_EQ(LocaleFormat::monthDay(date, locale), QString::fromUtf8(c.monthDay));
    }
}

TEST(LocaleFormat, TimesOfDayAreShownToTheMinute)
{
    // The 42 seconds must vanish: 15:56:42 gives 15:56, not 15:57, so seconds are dropped, not
    // rounded.
    const QTime time(15, 56, 42);
    const struct {
        const char* locale;
        const char* shortTime;
    } cases[] = {
        // The C locale's short format carries seconds; every other keeps its own clock.
        {"C", "15:56"},     {"en_US", "3:56 PM"},   {"de_DE", "15:56"},
        {"fi_FI", "15.56"}, {"ko_KR", "오후 3:56"}, {"bg_BG", "15:56 ч."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const QLocale locale(QString::fromLatin1(c.locale));
        // The result's narrow no-break spaces are turned into plain ones, so the table can use
        // ordinary spaces.
        EXPECT_EQ(LocaleFormat::shortTime(time, locale).replace(u'\u202f', u' '),
                  QString::fromUtf8(c.shortTime));
    }
    // The abbreviated date and time of the backup lists and the restore notice use the same rule.
    EXPECT_EQ(LocaleFormat::abbreviatedDateTime(QDateTime(QDate(2026, 12, 12), QTime(9, 30, 15)),
                                                QLocale::c()),
              QStringLiteral("12 Dec 2026 09:30"));
}
