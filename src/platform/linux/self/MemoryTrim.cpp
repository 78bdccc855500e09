#include "platform/MemoryTrim.h"

#include <malloc.h>

namespace pendril {

void returnFreedMemoryToSystem()
{
    malloc_trim(0);
}

void keepLargeBlocksApart()
{
    // Setting either threshold fixes both: blocks from 256 KiB up get pages of their own, given
    // back when freed, and a heap's free top is given back past 1 MiB.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
}

} // namespace pendril
