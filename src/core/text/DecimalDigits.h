#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace pendril {

// Digits as the number fields take them: a decimal digit of any script counts by its value;
// numeric characters without one (fractions, Roman numerals, circled numbers) are not digits.
// Keeping and reading agree, so every numeral a field shows is one a commit can read.
namespace DecimalDigits {

// More digits than this could overflow a qint64.
inline constexpr int maximumReadable = 18;

// The digit's value, or -1 for any other code point.
int value(char32_t codePoint);

// The decimal digits of `text`, in order, and only the first `maximum`.
QString kept(QStringView text, int maximum);

// The number the digits read as; none when `text` is empty, holds anything but digits, or has
// more than `maximum` of them.
std::optional<qint64> read(QStringView text, int maximum = maximumReadable);

} // namespace DecimalDigits
} // namespace pendril
