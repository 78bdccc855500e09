#pragma once

#include "core/records/FocusSession.h"
#include "core/records/Phase.h"

#include <QDateTime>

#include <optional>
#include <variant>

namespace pendril {

// What the timer engine reports to its owner: a phase started (or resumed), paused, finished,
// was interrupted, or the current phase changed. Equal when the case and every payload are.
struct TimerEvent {
    // A phase started from idle or resumed; `end` is when it will finish.
    struct Started {
        Phase phase = Phase::focus;
        QDateTime end;
        friend bool operator==(const Started&, const Started&) = default;
    };
    struct Paused {
        Phase phase = Phase::focus;
        friend bool operator==(const Paused&, const Paused&) = default;
    };
    // A running phase reached its end; the session is completed.
    struct Finished {
        FocusSession session;
        friend bool operator==(const Finished&, const Finished&) = default;
    };
    // A phase was reset or skipped; no session when less than a second of it had run.
    struct Interrupted {
        std::optional<FocusSession> session;
        friend bool operator==(const Interrupted&, const Interrupted&) = default;
    };
    struct PhaseChanged {
        Phase phase = Phase::focus;
        friend bool operator==(const PhaseChanged&, const PhaseChanged&) = default;
    };

    std::variant<Started, Paused, Finished, Interrupted, PhaseChanged> value;

    // The payload when the event is of that case, else null.
    template <typename Case> const Case* as() const { return std::get_if<Case>(&value); }

    friend bool operator==(const TimerEvent&, const TimerEvent&) = default;
};

} // namespace pendril
