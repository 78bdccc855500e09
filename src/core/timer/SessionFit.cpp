/*
 * Sets the time left before the next event, less the buffer, against the planned length to choose
 * one of the three fits.
 */
#include "core/timer/SessionFit.h"

#include <cmath>

namespace pendril {

SessionFit SessionFit::evaluate(const QDateTime& now, double duration,
                                const std::optional<QDateTime>& nextEventStart, double buffer)
{
    if (!nextEventStart || !nextEventStart->isValid() || !now.isValid() || *nextEventStart <= now) {
        return fits();
    }
    double gap = double(now.msecsTo(*nextEventStart)) / 1000.0;
    if (buffer >= 0) {
        gap -= buffer;
    }
    if (duration <= gap) {
        return fits();
    }
    if (gap < minimumSession) {
        return noRoom();
    }
    // A 1530-second gap floors to 1500; any gap of at least 600 floors to at least 600.
    return shorten(std::floor(gap / 60) * 60);
}

} // namespace pendril
