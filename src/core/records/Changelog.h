#pragma once

#include "core/time/Calendar.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <compare>
#include <optional>

namespace pendril {

class JsonValue;

// One release of the bundled release notes.
struct ChangelogEntry {
    QString version;
    // As written in the notes ("2025-03-14"); read only by releaseDate().
    QString date;
    // The notes' "new" list: one text per new feature.
    QStringList added;
    QStringList improved;
    QStringList fixed;

    const QString& id() const { return version; }

    // Noon of the release day in the calendar's zone, in UTC; none unless the date holds exactly
    // three whole numbers that name a real day.
    std::optional<QDateTime> releaseDate(const Calendar& calendar) const;

    // Throws JsonError when "version" or "date" is missing or a member has the wrong type.
    static ChangelogEntry fromJson(const JsonValue& value);

    // Texts compare under canonical equivalence.
    friend bool operator==(const ChangelogEntry& a, const ChangelogEntry& b);
};

// Reading the release notes and ordering dotted version numbers.
namespace Changelog {

// The entries of a release-notes document, newest version first (equal versions keep their
// order). Throws JsonError when the document is not an array of valid entries; a single bad
// entry fails the whole document.
QList<ChangelogEntry> decode(const QByteArray& bytes);

// Version a against version b: less when a is older, greater when a is newer. Pieces between
// dots are signed 64-bit numbers; a piece that is not one counts as 0, a missing piece as 0.
std::strong_ordering compare(QStringView a, QStringView b);

// The entries newer than the version, in list order; all of them without a version.
QList<ChangelogEntry> entries(const QList<ChangelogEntry>& list,
                              const std::optional<QString>& after);

} // namespace Changelog
} // namespace pendril
