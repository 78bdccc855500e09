#pragma once

#include <atomic>
#include <chrono>

namespace pendril {

// A limit on the CPU time of the calling thread, for work on outside input that must end however
// hostile the input. Unlike a wall-clock deadline it does not run out early on a busy machine.
// Made and checked on one thread; a stop flag, when given, ends it early from any thread.
class CpuDeadline {
public:
    using Duration = std::chrono::nanoseconds;

    // The calling thread's CPU time so far.
    static Duration threadTime();

    // `allowance` of CPU time from now. `stop` must outlive the deadline.
    explicit CpuDeadline(Duration allowance, const std::atomic<bool>* stop = nullptr);

    bool expired() const;
    // This deadline, or `allowance` from now when that comes first.
    CpuDeadline within(Duration allowance) const;

private:
    struct At {};
    CpuDeadline(At, Duration end, const std::atomic<bool>* stop);

    Duration m_end;
    const std::atomic<bool>* m_stop;
};

} // namespace pendril
