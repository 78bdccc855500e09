/*
 * Asks glibc's allocator to return freed heap memory to the system.
 */
#include "platform/MemoryTrim.h"

#include <malloc.h>

namespace pendril {

void returnFreedMemoryToSystem()
{
    malloc_trim(0);
}

} // namespace pendril
