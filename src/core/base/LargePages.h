#pragma once

#include <cstddef>

namespace pendril {

// Asks the kernel to back a buffer of many megabytes with 2 MB pages: filled in one pass, it then
// costs one page fault where it would cost hundreds. Only a hint; small buffers are left alone,
// and pages that are never written are still never touched.
void preferLargePages(void* start, std::size_t bytes);

} // namespace pendril
