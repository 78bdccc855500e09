#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace pendril {

// Date and time forms Qt has no format for, derived from the locale's own formats so each
// locale keeps its order, words and separators. Every time of day the program shows goes
// through shortTime: to the minute, whatever the locale's short format carries.
namespace LocaleFormat {

// The long date without the weekday: "March 5, 2026" in en_US, "5. März 2026" in de_DE.
QString longDate(const QDate& date, const QLocale& locale);

// The long date with abbreviated month names: "Mar 5, 2026" in en_US.
QString abbreviatedDate(const QDate& date, const QLocale& locale);

// The month abbreviated and the day, without the year: "Mar 5" in en_US, "5. März" in de_DE,
// "3月5日" in ja_JP.
QString monthDay(const QDate& date, const QLocale& locale);

// The short time without seconds: "9:30 AM" in en_US, "09:30" in the C locale, whose short
// format carries seconds.
QString shortTime(const QTime& time, const QLocale& locale);

// The abbreviated date and the short time: "Mar 5, 2026 9:30 AM" in en_US. `moment` is shown
// in its own time spec (pass local time).
QString abbreviatedDateTime(const QDateTime& moment, const QLocale& locale);

// The hour alone, in the short time format without minutes and seconds: "9 AM" in en_US,
// "09" in de_DE.
QString hour(const QTime& time, const QLocale& locale);

// The format behind each form, for the views that format many values.
QString longDateFormat(const QLocale& locale);
QString abbreviatedDateFormat(const QLocale& locale);
QString monthDayFormat(const QLocale& locale);
QString shortTimeFormat(const QLocale& locale);
QString hourFormat(const QLocale& locale);

} // namespace LocaleFormat
} // namespace pendril
