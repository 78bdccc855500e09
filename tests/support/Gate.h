#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace pendril::test {

// Holds whoever passes it, on any thread, until the test opens it: stands for a call into the
// system that does not come back (a sound server that does not answer), without any timing.
class Gate {
public:
    // Blocks until the gate is open; remembers the thread that came.
    void pass()
    {
        std::unique_lock lock(m_mutex);
        m_came = std::this_thread::get_id();
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Whether someone waits at the gate or went through it.
    bool reached() const
    {
        const std::lock_guard lock(m_mutex);
        return m_came != std::thread::id();
    }
    std::thread::id cameFrom() const
    {
        const std::lock_guard lock(m_mutex);
        return m_came;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    std::thread::id m_came;
};

} // namespace pendril::test
