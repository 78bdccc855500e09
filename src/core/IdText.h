#pragma once

#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

namespace pendril {

// The one text form of ids: 36 characters, upper-case hexadecimal grouped 8-4-4-4-12.
namespace IdText {

QString format(const QUuid& id);

// The id for exactly that form (hex digits of either case), or none: no braces, no other
// lengths, no other characters.
std::optional<QUuid> parse(QStringView text);

} // namespace IdText
} // namespace pendril
