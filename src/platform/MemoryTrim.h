#pragma once

namespace pendril {

// Hands the heap's free pages back to the system, in every arena: after a large read or write
// the allocator keeps them otherwise, and they count as the program's memory for good.
void returnFreedMemoryToSystem();

} // namespace pendril
