#include "core/base/Saturating.h"

#include <cmath>
#include <limits>

namespace pendril::Saturating {

namespace {

// `whole` has no fraction (or is NaN or infinite).
qint64 fromWhole(double whole)
{
    if (std::isnan(whole)) {
        return 0;
    }
    // 2^63 is exact as a double; everything below it and at or above -2^63 converts exactly.
    constexpr double limit = 9223372036854775808.0;
    if (whole >= limit) {
        return std::numeric_limits<qint64>::max();
    }
    if (whole < -limit) {
        return std::numeric_limits<qint64>::min();
    }
    return static_cast<qint64>(whole);
}

} // namespace

qint64 truncated(double value)
{
    return fromWhole(std::trunc(value));
}

qint64 ceiling(double value)
{
    return fromWhole(std::ceil(value));
}

} // namespace pendril::Saturating
