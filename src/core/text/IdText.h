#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

namespace pendril {

// The one text form of ids: 36 characters, upper-case hexadecimal grouped 8-4-4-4-12.
namespace IdText {

inline constexpr qsizetype length = 36;

QString format(const QUuid& id);
// The form as `length` ASCII bytes at `out`.
void formatTo(const QUuid& id, char* out);

// The id for exactly that form (hex digits of either case), or none: no braces, no other
// lengths, no other characters.
std::optional<QUuid> parse(QStringView text);
// The same for UTF-8 text.
std::optional<QUuid> parse(QByteArrayView text);

} // namespace IdText
} // namespace pendril
