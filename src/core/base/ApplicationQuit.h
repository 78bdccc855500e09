#pragma once

namespace pendril {

// Ends the application's event loop from the next turn of it: the one quit every path takes
// (the Quit command, its key, SIGTERM and SIGINT). Not QCoreApplication::quit(): since Qt 6 a
// window that refuses to close (the popover hides instead) cancels that, and a quit asked for
// must never be dropped. Asked before the event loop runs, it waits until the loop runs.
void quitApplication();

} // namespace pendril
