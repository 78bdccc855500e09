/*
 * Turns a phase's configured minutes into seconds, raising NaN or anything below one sixtieth of a
 * minute to exactly one second: 0.5 minutes gives 30 seconds, and 0 gives 1.
 */
#include "core/records/TimerConfig.h"

#include <cmath>

namespace pendril {

double TimerConfig::duration(Phase phase) const
{
    double minutes = focusMinutes;
    switch (phase) {
    case Phase::focus:
        break;
    case Phase::shortBreak:
        minutes = shortBreakMinutes;
        break;
    case Phase::longBreak:
        minutes = longBreakMinutes;
        break;
    }
    constexpr double floor = 1.0 / 60.0;
    if (std::isnan(minutes) || minutes < floor) {
        minutes = floor;
    }
    return minutes * 60.0;
}

} // namespace pendril
