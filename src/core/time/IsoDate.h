#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace pendril {

// The one date form of every file: "2025-03-14T09:30:05Z" (UTC, whole seconds).
namespace IsoDate {

// The moment in UTC with the fraction of a second cut off (toward the past).
QDateTime wholeSeconds(const QDateTime& moment);

// Whether the moment has a written form (a valid date in the years 1 to 9999).
bool canFormat(const QDateTime& moment);

// The length of the written form.
inline constexpr qsizetype length = 20;

// The written form; the caller checks canFormat first.
QString format(const QDateTime& moment);
// The written form as `length` ASCII bytes at `out`; the caller checks canFormat first.
void formatTo(const QDateTime& moment, char* out);

// The moment for exactly the written form, or none for anything else (no zone, an offset, a
// fraction, a date that does not exist).
std::optional<QDateTime> parse(QStringView text);
// The same for UTF-8 text.
std::optional<QDateTime> parse(QByteArrayView text);

} // namespace IsoDate
} // namespace pendril
