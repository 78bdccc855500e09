#pragma once

#include <chrono>

namespace pendril {

// What work on outside input has cost so far, the measure that the deadlines bounding it read:
// the calling thread's CPU time in the program. Unlike the wall clock it does not run on while
// a busy machine holds the thread back. Tests give a clock that counts what they say.
class CpuClock {
public:
    using Duration = std::chrono::nanoseconds;

    virtual ~CpuClock() = default;

    // The cost so far, on the calling thread; only differences between two readings on one
    // thread mean anything.
    virtual Duration now() const = 0;

    // The calling thread's CPU time.
    static const CpuClock& thread();

protected:
    CpuClock() = default;
    CpuClock(const CpuClock&) = default;
    CpuClock& operator=(const CpuClock&) = default;
};

} // namespace pendril
