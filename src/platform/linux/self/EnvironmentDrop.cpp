#include "platform/linux/self/EnvironmentDrop.h"

#include <atomic>
#include <cstring>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

extern char** environ;

namespace pendril {

void dropEnvironmentVariable(const char* name)
{
    const std::size_t length = std::strlen(name);
    char** const old = environ;
    if (old == nullptr) {
        return;
    }
    std::size_t count = 0;
    bool found = false;
    for (char** entry = old; *entry != nullptr; ++entry) {
        ++count;
        found = found || (std::strncmp(*entry, name, length) == 0 && (*entry)[length] == '=');
    }
    if (!found) {
        return;
    }
    // Never freed: a reader may still be walking it, or the array that replaces it.
    auto* const kept = new char*[count + 1];
    std::size_t next = 0;
    for (char** entry = old; *entry != nullptr; ++entry) {
        if (!(std::strncmp(*entry, name, length) == 0 && (*entry)[length] == '=')) {
            kept[next++] = *entry;
        }
    }
    kept[next] = nullptr;
#if defined(__SANITIZE_ADDRESS__)
    // Kept on purpose, even once the C library's own setenv has put another array in its place.
    __lsan_ignore_object(kept);
#endif
    // Filled before it is published.
    std::atomic_thread_fence(std::memory_order_release);
    environ = kept;
}

} // namespace pendril
