#include "core/time/LocaleFormat.h"

#include <QList>

#include <algorithm>
#include <functional>

namespace pendril::LocaleFormat {

namespace {

// One piece of a Qt date or time format: a field (a run of one pattern letter) or literal text
// (quoted, or any character that is not a letter), kept as written.
struct Piece {
    bool field = false;
    QString text;
};

QList<Piece> split(const QString& format)
{
    QList<Piece> pieces;
    const auto literal = [&pieces](const QString& text) {
        if (!pieces.isEmpty() && !pieces.last().field) {
            pieces.last().text += text;
        } else {
            pieces << Piece{false, text};
        }
    };
    qsizetype index = 0;
    while (index < format.size()) {
        const QChar c = format[index];
        if (c == u'\'') {
            // A quoted run, with '' for an apostrophe; kept quoted.
            qsizetype end = index + 1;
            while (end < format.size()) {
                if (format[end] == u'\'') {
                    if (end + 1 < format.size() && format[end + 1] == u'\'') {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            literal(format.mid(index, end + 1 - index));
            index = end + 1;
        } else if (c.isLetter() && c.unicode() < 128) {
            qsizetype end = index;
            while (end < format.size() && format[end] == c) {
                ++end;
            }
            pieces << Piece{true, format.mid(index, end - index)};
            index = end;
        } else {
            literal(QString(c));
            ++index;
        }
    }
    return pieces;
}

QString join(const QList<Piece>& pieces)
{
    QString format;
    for (const Piece& piece : pieces) {
        format += piece.text;
    }
    return format.trimmed();
}

// Punctuation and spaces only: text that only ties two fields together.
bool isSeparator(const Piece& piece)
{
    if (piece.field) {
        return false;
    }
    for (const QChar c : piece.text) {
        if (c.isLetterOrNumber() || c == u'\'') {
            return false;
        }
    }
    return true;
}

// Removes the fields `drop` picks together with the separator that tied each to the rest: the
// one after a leading field ("Monday, "), else the one before (":" before the minutes). Words
// of the locale around a field stay.
QString without(const QString& format, const std::function<bool(const QString&)>& drop)
{
    QList<Piece> pieces = split(format);
    for (qsizetype index = 0; index < pieces.size();) {
        if (!pieces[index].field || !drop(pieces[index].text)) {
            ++index;
            continue;
        }
        const bool separatorBefore = index > 0 && isSeparator(pieces[index - 1]);
        const bool separatorAfter = index + 1 < pieces.size() && isSeparator(pieces[index + 1]);
        const bool leading = index == 0 || (index == 1 && !pieces[0].field);
        if (separatorAfter && (leading || !separatorBefore)) {
            pieces.remove(index, 2);
        } else if (separatorBefore) {
            pieces.remove(index - 1, 2);
            --index;
        } else {
            pieces.remove(index);
        }
    }
    return join(pieces);
}

// Removes the year with the text that tied it to the day and month: when it comes last, the
// text before it ("MMM d, yyyy", "d 'de' MMMM 'de' yyyy") and any words after it ("yyyy 'г'.");
// when it comes first, the text up to the next field ("yyyy年M月d日"). A year between fields
// goes with its separator as any field does.
QString withoutYear(const QString& format)
{
    QList<Piece> pieces = split(format);
    const auto isYear = [](const Piece& piece) {
        return piece.field && piece.text.startsWith(u'y');
    };
    const auto year = std::find_if(pieces.cbegin(), pieces.cend(), isYear);
    if (year == pieces.cend()) {
        return format;
    }
    const qsizetype index = year - pieces.cbegin();
    const auto isField = [](const Piece& piece) { return piece.field; };
    const bool fieldBefore = std::any_of(pieces.cbegin(), year, isField);
    const bool fieldAfter = std::any_of(year + 1, pieces.cend(), isField);
    if (fieldBefore && !fieldAfter) {
        const qsizetype from = index > 0 && !pieces[index - 1].field ? index - 1 : index;
        pieces.remove(from, pieces.size() - from);
    } else if (fieldAfter && !fieldBefore) {
        const qsizetype to =
            index + 1 < pieces.size() && !pieces[index + 1].field ? index + 2 : index + 1;
        pieces.remove(0, to);
    } else {
        return without(format, [](const QString& field) { return field.startsWith(u'y'); });
    }
    return join(pieces);
}

bool isWeekday(const QString& field)
{
    return field.startsWith(u'd') && field.size() >= 3;
}

bool isMinuteOrSecond(const QString& field)
{
    return field.startsWith(u'm') || field.startsWith(u's') || field.startsWith(u'z');
}

bool isSecond(const QString& field)
{
    return field.startsWith(u's') || field.startsWith(u'z');
}

} // namespace

QString longDateFormat(const QLocale& locale)
{
    return without(locale.dateFormat(QLocale::LongFormat), isWeekday);
}

QString abbreviatedDateFormat(const QLocale& locale)
{
    QList<Piece> pieces = split(longDateFormat(locale));
    for (Piece& piece : pieces) {
        if (piece.field && piece.text == QLatin1String("MMMM")) {
            piece.text = QStringLiteral("MMM");
        }
    }
    return join(pieces);
}

QString monthDayFormat(const QLocale& locale)
{
    return withoutYear(abbreviatedDateFormat(locale));
}

QString shortTimeFormat(const QLocale& locale)
{
    return without(locale.timeFormat(QLocale::ShortFormat), isSecond);
}

QString hourFormat(const QLocale& locale)
{
    return without(locale.timeFormat(QLocale::ShortFormat), isMinuteOrSecond);
}

QString longDate(const QDate& date, const QLocale& locale)
{
    return locale.toString(date, longDateFormat(locale));
}

QString abbreviatedDate(const QDate& date, const QLocale& locale)
{
    return locale.toString(date, abbreviatedDateFormat(locale));
}

QString monthDay(const QDate& date, const QLocale& locale)
{
    return locale.toString(date, monthDayFormat(locale));
}

QString shortTime(const QTime& time, const QLocale& locale)
{
    return locale.toString(time, shortTimeFormat(locale));
}

QString abbreviatedDateTime(const QDateTime& moment, const QLocale& locale)
{
    return abbreviatedDate(moment.date(), locale) + QLatin1Char(' ') +
           shortTime(moment.time(), locale);
}

QString hour(const QTime& time, const QLocale& locale)
{
    return locale.toString(time, hourFormat(locale));
}

} // namespace pendril::LocaleFormat
