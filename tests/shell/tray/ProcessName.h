#pragma once

// The tray tests' host runs inside the test process, so a tray item that asks which program runs
// its tray is told the test's own name. This gives the process another name while it lives, the
// way the kernel tells it (/proc/PID/comm, 15 characters at most). Made on the main thread.

#include <sys/prctl.h>

namespace pendril::test {

class ProcessName {
public:
    explicit ProcessName(const char* name)
    {
        prctl(PR_GET_NAME, m_saved);
        prctl(PR_SET_NAME, name);
    }
    ~ProcessName() { prctl(PR_SET_NAME, m_saved); }
    ProcessName(const ProcessName&) = delete;
    ProcessName& operator=(const ProcessName&) = delete;

private:
    char m_saved[16] = {};
};

} // namespace pendril::test
