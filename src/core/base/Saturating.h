#pragma once

#include <QtGlobal>

namespace pendril {

// Double-to-integer conversions that are defined for every double: NaN gives 0 and values beyond
// the signed 64-bit range give its nearest end, where a plain cast would be undefined.
namespace Saturating {

// Rounded toward zero.
qint64 truncated(double value);

// Rounded up.
qint64 ceiling(double value);

} // namespace Saturating
} // namespace pendril
