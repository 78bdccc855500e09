#pragma once

#include <QByteArray>

#include <initializer_list>
#include <optional>
#include <string_view>

namespace pendril::test {

// The JSON object text re-written with the member `key` set to the JSON text `value` (added
// when missing), or removed when `value` is none: a well-formed record with one fault.
QByteArray withMember(const QByteArray& object, std::string_view key,
                      std::optional<std::string_view> value);

// The JSON array text of the elements, each one a JSON text.
QByteArray arrayOf(std::initializer_list<QByteArray> elements);

} // namespace pendril::test
