/*
 * Reads the calling thread's CPU time through clock_gettime, served by one stateless clock created
 * on first call.
 */
#include "CpuClock.h"

#include <ctime>

namespace pendril {
namespace {

class ThreadCpuClock : public CpuClock {
public:
    Duration now() const override
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    }
};

} // namespace

const CpuClock& CpuClock::thread()
{
    static const ThreadCpuClock clock;
    return clock;
}

} // namespace pendril
