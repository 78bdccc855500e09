/*
 * Hands out a clock that reads the current UTC moment on every call.
 */
#include "core/time/Clock.h"

namespace pendril {

Clock systemClock()
{
    return [] { return QDateTime::currentDateTimeUtc(); };
}

} // namespace pendril
