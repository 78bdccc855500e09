#pragma once

namespace pendril {

// Hands the heap's free pages back to the system, in every arena: after a large read or write
// the allocator keeps them otherwise, and they count as the program's memory for good.
void returnFreedMemoryToSystem();

// Keeps the allocator from raising its thresholds after a large block is freed. Left to itself,
// freeing the buffer of one large file makes every later block up to that size come from the
// heap, and a thread's heap is only given back once its free top outgrows twice that size: the
// tens of megabytes of a ten-year history's read, save or backup would stay with the worker's
// heap for good, beyond the reach of the trim above. Call once, first thing in main().
void keepLargeBlocksApart();

} // namespace pendril
