#pragma once

namespace pendril {

// Takes a variable out of this process's environment while other threads may be reading it.
// The C library's unsetenv shifts the entries of the one array in place, under readers (getenv,
// on any thread) that take no lock; here a copy without the variable takes the array's place in
// one pointer store, and the old array is left as it was, for a reader still walking it (a few
// hundred bytes, kept for the process's life). Call it only while no other thread writes the
// environment.
void dropEnvironmentVariable(const char* name);

} // namespace pendril
