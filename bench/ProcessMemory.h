#pragma once

#include <cstddef>

namespace pendril::bench {

// What the process holds in memory, for counters beside the timings (Linux).
namespace ProcessMemory {

// Pages resident now, in bytes.
std::size_t resident();
// The most pages resident since the last resetPeak(), in bytes.
std::size_t peak();
// Starts a new peak at what is resident now.
void resetPeak();
// Bytes the allocator has handed out and not had back.
std::size_t allocated();
// Gives free memory back to the system, so the next allocations fault in fresh pages as a
// program's first read does.
void returnFree();

} // namespace ProcessMemory
} // namespace pendril::bench
