#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace pendril {

// The RFC 3492 encoding of one host label with the parameters for internationalized domain
// names. The label is encoded as given: no case folding, normalization or other mapping.
namespace Punycode {

// The label's Punycode form without the "xn--" prefix, or none when the label is not a sequence
// of Unicode scalar values (a lone surrogate) or the arithmetic would overflow.
std::optional<QString> encode(QStringView label);

} // namespace Punycode
} // namespace pendril
