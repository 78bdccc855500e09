/*
 * Measures the calling thread's CPU clock and compares it with a fixed end point, ending early
 * when the shared stop flag is set.
 */
#include "CpuDeadline.h"

#include <algorithm>
#include <ctime>

namespace pendril {

CpuDeadline::Duration CpuDeadline::threadTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

CpuDeadline::CpuDeadline(Duration allowance, const std::atomic<bool>* stop)
    : CpuDeadline(At{}, threadTime() + allowance, stop)
{
}

// The At tag keeps this absolute-end constructor apart from the public one, which takes a Duration
// that is an allowance.
CpuDeadline::CpuDeadline(At, Duration end, const std::atomic<bool>* stop)
    : m_end(end)
    , m_stop(stop)
{
}

bool CpuDeadline::expired() const
{
    return (m_stop != nullptr && m_stop->load(std::memory_order_relaxed)) || threadTime() >= m_end;
}

CpuDeadline CpuDeadline::within(Duration allowance) const
{
    // Only ever narrows the deadline. With the end at 5 s of thread time and 4 s used, an
    // allowance of 2 s keeps 5 s and one of 0.5 s gives 4.5 s.
    return CpuDeadline(At{}, std::min(m_end, threadTime() + allowance), m_stop);
}

} // namespace pendril
