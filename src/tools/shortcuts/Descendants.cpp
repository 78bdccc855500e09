#include "Descendants.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace pendril::Descendants {

namespace {

// The parent of the process, read from /proc/<pid>/stat; -1 when it cannot be read (the process
// is gone, or /proc is not there).
pid_t parentOf(const char* pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%s/stat", pid);
    FILE* file = std::fopen(path, "re");
    if (file == nullptr) {
        return -1;
    }
    char line[1024];
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    if (!read) {
        return -1;
    }
    // "pid (name) state ppid ...": the name may hold blanks and parentheses, so the fields after
    // it start after the last ')'.
    const char* close = std::strrchr(line, ')');
    char state = 0;
    int parent = -1;
    if (close == nullptr || std::sscanf(close + 1, " %c %d", &state, &parent) != 2) {
        return -1;
    }
    return parent;
}

// Reaps the children that have ended, without waiting.
void reapEnded()
{
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

} // namespace

bool adoptOrphans()
{
    return ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0;
}

std::vector<pid_t> children()
{
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) {
        return found;
    }
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') {
            continue;
        }
        if (parentOf(entry->d_name) == self) {
            found.push_back(static_cast<pid_t>(pid));
        }
    }
    ::closedir(proc);
    return found;
}

void endAll(std::chrono::milliseconds grace)
{
    std::vector<pid_t> current = children();
    // First asked to leave; an orphan that turns up meanwhile is asked too.
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (!current.empty() && std::chrono::steady_clock::now() < deadline) {
        for (const pid_t pid : current) {
            ::kill(pid, SIGTERM);
        }
        const timespec pause{0, 10'000'000};
        ::nanosleep(&pause, nullptr);
        reapEnded();
        current = children();
    }
    // A killed child cannot start anything more; the children it leaves come to this process
    // and are ended in the next round.
    while (!current.empty()) {
        for (const pid_t pid : current) {
            ::kill(pid, SIGKILL);
        }
        for (const pid_t pid : current) {
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
        current = children();
    }
    reapEnded();
}

} // namespace pendril::Descendants
