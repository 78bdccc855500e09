/*
 * Decodes the release notes from strict JSON into entries sorted newest version first, and orders
 * dotted version strings piece by piece. fromJson reads each entry, with textList reading its
 * optional lists. decode then stable-sorts the entries by compare, which entries also uses to keep
 * only versions newer than a given one. strictInteger parses both the version pieces and the date
 * parts, accepting only an optional sign followed by ASCII digits.
 */
#include "core/records/Changelog.h"

#include "core/json/StrictJson.h"
#include "core/text/TextRules.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <iterator>
#include <limits>

namespace pendril {

namespace {

// An optional "+" or "-" followed by ASCII digits only, within the signed 64-bit range; none
// for anything else (spaces included, which a lenient number parser would skip).
std::optional<qint64> strictInteger(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.sliced(1);
    }
    // A lone sign or empty text is no number.
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // Accumulated toward the sign so that the most negative number fits too.
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        const int digit = c.unicode() - u'0';
        // Example: for "-9223372036854775808" the value reaches -922337203685477580, times ten
        // gives -9223372036854775800, and subtracting 8 still fits. The same digits without the
        // minus overflow on the last addition and give none.
        if (__builtin_mul_overflow(value, 10, &value) ||
            __builtin_add_overflow(value, negative ? -digit : digit, &value)) {
            return std::nullopt;
        }
    }
    return value;
}

// Empty pieces are dropped, so "1..2" gives [1, 2]. A piece that is not a strict integer becomes
// 0, so "1.3b" gives [1, 0].
QList<qint64> versionNumbers(QStringView version)
{
    QList<qint64> numbers;
    for (const QStringView piece : version.split(u'.', Qt::SkipEmptyParts)) {
        numbers.append(strictInteger(piece).value_or(0));
    }
    return numbers;
}

// An absent key gives an empty list. A present key must hold an array, and each element goes
// through StrictJson::toString, described as an entry of that key.
QStringList textList(const StrictJson::ObjectReader& reader, std::string_view key)
{
    QStringList texts;
    if (!reader.has(key)) {
        return texts;
    }
    const QString what =
        QStringLiteral("release notes \"%1\" entry")
            .arg(QLatin1StringView(key.data(), static_cast<qsizetype>(key.size())));
    for (const JsonValue& value : reader.array(key).elements()) {
        texts.append(StrictJson::toString(value, what));
    }
    return texts;
}

bool canonicallyEqual(const QStringList& a, const QStringList& b)
{
    // The four-iterator form also compares lengths, so lists are equal only with the same count
    // and each pair of texts canonically equal, in order.
    return std::equal(
        a.cbegin(), a.cend(), b.cbegin(), b.cend(),
        [](const QString& l, const QString& r) { return TextRules::canonicallyEqual(l, r); });
}

} // namespace

std::optional<QDateTime> ChangelogEntry::releaseDate(const Calendar& calendar) const
{
    QList<qint64> numbers;
    // Pieces that are not strict integers are skipped rather than failing, so both "2025-03-14"
    // and "2025-x-03-14" give [2025, 3, 14].
    for (const QStringView piece : QStringView(date).split(u'-', Qt::SkipEmptyParts)) {
        if (const auto number = strictInteger(piece)) {
            numbers.append(*number);
        }
    }
    if (numbers.size() != 3) {
        return std::nullopt;
    }
    // Values outside int would be cut short by the casts below and could turn a bad date into a
    // valid-looking one.
    const auto fitsInt = [](qint64 n) {
        return n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
    };
    if (!std::all_of(numbers.cbegin(), numbers.cend(), fitsInt)) {
        return std::nullopt;
    }
    // A day that does not exist (30 February, month 13) gives none rather than rolling over
    // into another day.
    const QDate day(static_cast<int>(numbers[0]), static_cast<int>(numbers[1]),
                    static_cast<int>(numbers[2]));
    if (!day.isValid()) {
        return std::nullopt;
    }
    // Noon is built in the calendar's zone before conversion, so the same date gives different
    // instants in different zones: noon at UTC+2 is 10:00 UTC.
    const QDateTime noon(day, QTime(12, 0), calendar.timeZone());
    if (!noon.isValid()) {
        return std::nullopt;
    }
    return noon.toUTC();
}

ChangelogEntry ChangelogEntry::fromJson(const JsonValue& value)
{
    const StrictJson::ObjectReader reader(value, QStringLiteral("release notes entry"));
    ChangelogEntry entry;
    // "version" and "date" are required; the three lists are optional.
    entry.version = reader.string("version");
    entry.date = reader.string("date");
    entry.added = textList(reader, "new");
    entry.improved = textList(reader, "improved");
    entry.fixed = textList(reader, "fixed");
    return entry;
}

bool operator==(const ChangelogEntry& a, const ChangelogEntry& b)
{
    return TextRules::canonicallyEqual(a.version, b.version) &&
           TextRules::canonicallyEqual(a.date, b.date) && canonicallyEqual(a.added, b.added) &&
           canonicallyEqual(a.improved, b.improved) && canonicallyEqual(a.fixed, b.fixed);
}

namespace Changelog {

QList<ChangelogEntry> decode(const QByteArray& bytes)
{
    QList<ChangelogEntry> entries;
    const JsonValue list =
        StrictJson::toArray(StrictJson::decode(bytes), QStringLiteral("release notes"));
    for (const JsonValue& value : list.elements()) {
        entries.append(ChangelogEntry::fromJson(value));
    }
    // Sorting on compare > 0 puts newer versions first. stable_sort keeps versions that compare
    // equal, such as "1.0" and "1.0.0", in document order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ChangelogEntry& a, const ChangelogEntry& b) {
                         return compare(a.version, b.version) > 0;
                     });
    return entries;
}

std::strong_ordering compare(QStringView a, QStringView b)
{
    const QList<qint64> left = versionNumbers(a);
    const QList<qint64> right = versionNumbers(b);
    // The shorter list is padded with zeros, so "1.2" equals "1.2.0", and "1.10" is newer than
    // "1.9" because 10 > 9.
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qint64 l = i < left.size() ? left[i] : 0;
        const qint64 r = i < right.size() ? right[i] : 0;
        if (l != r) {
            return l <=> r;
        }
    }
    return std::strong_ordering::equal;
}

QList<ChangelogEntry> entries(const QList<ChangelogEntry>& list,
                              const std::optional<QString>& after)
{
    // With a version given, only entries strictly newer are kept, so the entry for that very
    // version is left out.
    if (!after) {
        return list;
    }
    QList<ChangelogEntry> newer;
    std::copy_if(list.cbegin(), list.cend(), std::back_inserter(newer),
                 [&](const ChangelogEntry& entry) { return compare(entry.version, *after) > 0; });
    return newer;
}

} // namespace Changelog
} // namespace pendril
