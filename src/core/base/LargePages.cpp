#include "core/base/LargePages.h"

#include <cstdint>
#include <sys/mman.h>

namespace pendril {

void preferLargePages(void* start, std::size_t bytes)
{
    constexpr std::uintptr_t large = 2 * 1024 * 1024;
    if (bytes < 4 * large) {
        return;
    }
    // Only whole large pages inside the buffer: the advice applies to every page it covers.
    const auto from = (reinterpret_cast<std::uintptr_t>(start) + large - 1) & ~(large - 1);
    const auto to = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(large - 1);
    if (to > from) {
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    }
}

} // namespace pendril
