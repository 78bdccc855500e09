#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace pendril {

// The rules of the minutes editor: what it opens with, what typing keeps, what a commit reads.
// The filter and the read agree on one notion of a digit (a decimal digit of any script), so
// every numeral the field shows is one the commit can read.
namespace MinutesDraft {

// The field keeps at most this many digits.
inline constexpr int maximumDigits = 3;

// The whole minutes nearest to `remaining` seconds, halves away from zero, as decimal text.
QString initial(double remainingSeconds);

// The characters of `text` that are decimal digits, in order, and only the first three.
QString filtered(QStringView text);

// The minutes a draft commits: its digits read by their decimal value; none when the draft is
// empty, holds anything but digits, or reads below 1.
std::optional<qint64> read(QStringView draft);

} // namespace MinutesDraft
} // namespace pendril
