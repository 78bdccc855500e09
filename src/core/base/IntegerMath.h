#pragma once

#include <QtGlobal>

namespace pendril {

// Division rounded toward negative infinity, for day and week arithmetic before 1970 (C++
// rounds toward zero). `b` must not be 0.
constexpr qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace pendril
