#pragma once

#include <chrono>
#include <sys/types.h>
#include <vector>

namespace pendril {

// Keeps what a shortcut starts from outliving its run. Once this process is a child subreaper,
// every descendant that loses its parent becomes this process's child, wherever it moved (a new
// process group or session included), so ending the children until none is left ends them all.
namespace Descendants {

// Makes this process the reaper of its orphaned descendants; false when the system refuses.
bool adoptOrphans();

// The ids of the processes whose parent is this process, zombies included.
std::vector<pid_t> children();

// Ends every descendant and reaps it: a SIGTERM to the children and up to `grace` for them to
// leave, then SIGKILL to whatever is still there, again for each orphan that turns up, until
// this process has no child left.
void endAll(std::chrono::milliseconds grace);

} // namespace Descendants
} // namespace pendril
