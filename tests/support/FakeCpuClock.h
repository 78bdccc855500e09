#pragma once

#include "platform/linux/work/CpuClock.h"

#include <atomic>

namespace pendril::test {

// A CPU clock that counts what the test says work costs: it moves when the test advances it and
// by a fixed step at every look, so a budget runs out at the same point however fast or busy
// the machine is. Any thread may look and advance.
class FakeCpuClock : public CpuClock {
public:
    explicit FakeCpuClock(Duration perLook = Duration::zero())
        : m_perLook(perLook)
    {
    }

    Duration now() const override
    {
        m_looks.fetch_add(1, std::memory_order_relaxed);
        return Duration(m_now.fetch_add(m_perLook.count(), std::memory_order_relaxed) +
                        m_perLook.count());
    }

    void advance(Duration cost) { m_now.fetch_add(cost.count(), std::memory_order_relaxed); }

    long looks() const { return m_looks.load(std::memory_order_relaxed); }

private:
    Duration m_perLook;
    mutable std::atomic<Duration::rep> m_now = 0;
    mutable std::atomic<long> m_looks = 0;
};

} // namespace pendril::test
