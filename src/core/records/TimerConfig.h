#pragma once

#include "core/records/Phase.h"

#include <QtGlobal>

namespace pendril {

// The timer's configuration, built from the settings whenever the engine needs it; never stored.
struct TimerConfig {
    double focusMinutes = 25;
    double shortBreakMinutes = 5;
    double longBreakMinutes = 15;
    qint64 sessionsBeforeLongBreak = 4;
    bool autoStartBreaks = false;
    bool autoStartFocus = false;

    // The phase's length in seconds, never less than one second (NaN counts as nothing).
    double duration(Phase phase) const;

    friend bool operator==(const TimerConfig&, const TimerConfig&) = default;
};

} // namespace pendril
