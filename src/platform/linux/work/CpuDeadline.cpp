/*
 * Holds an absolute end on a CPU clock. expired() checks the stop flag first, then the clock, and
 * within() only ever narrows the end.
 */
#include "CpuDeadline.h"

#include <algorithm>

namespace pendril {

CpuDeadline::CpuDeadline(Duration allowance, const std::atomic<bool>* stop, const CpuClock& clock)
    : CpuDeadline(At{}, clock.now() + allowance, stop, clock)
{
}

CpuDeadline::CpuDeadline(At, Duration end, const std::atomic<bool>* stop, const CpuClock& clock)
    : m_end(end)
    , m_stop(stop)
    , m_clock(&clock)
{
}

bool CpuDeadline::expired() const
{
    return (m_stop != nullptr && m_stop->load(std::memory_order_relaxed)) ||
           m_clock->now() >= m_end;
}

CpuDeadline CpuDeadline::within(Duration allowance) const
{
    // std::min keeps a nested deadline from outlasting its parent: with the end 50 ms away and an
    // allowance of 80 ms, it still ends at 50 ms.
    return CpuDeadline(At{}, std::min(m_end, m_clock->now() + allowance), m_stop, *m_clock);
}

} // namespace pendril
