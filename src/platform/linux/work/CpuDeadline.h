#pragma once

#include "CpuClock.h"

#include <atomic>

namespace pendril {

// A limit on what work on outside input may cost, however hostile the input, measured by a CPU
// clock (by default the calling thread's CPU time: unlike a wall-clock deadline it does not run
// out early on a busy machine). Made and checked on one thread; a stop flag, when given, ends it
// early from any thread.
class CpuDeadline {
public:
    using Duration = CpuClock::Duration;

    // `allowance` from now. `stop` and `clock` must outlive the deadline.
    explicit CpuDeadline(Duration allowance, const std::atomic<bool>* stop = nullptr,
                         const CpuClock& clock = CpuClock::thread());

    bool expired() const;
    // This deadline, or `allowance` from now when that comes first.
    CpuDeadline within(Duration allowance) const;

private:
    struct At {};
    CpuDeadline(At, Duration end, const std::atomic<bool>* stop, const CpuClock& clock);

    Duration m_end;
    const std::atomic<bool>* m_stop;
    const CpuClock* m_clock;
};

} // namespace pendril
