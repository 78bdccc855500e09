#include "core/base/SerialQueue.h"

#include <pthread.h>

namespace pendril {

SerialQueue::SerialQueue(std::string name, StopPolicy policy)
    : m_name(std::move(name))
    , m_policy(policy)
{
}

SerialQueue::~SerialQueue()
{
    stop();
}

void SerialQueue::post(Job job)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopping) {
            return;
        }
        m_jobs.push_back(std::move(job));
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { loop(); });
            // Named from here, so the name is there as soon as post() returns.
            pthread_setname_np(m_thread.native_handle(), m_name.substr(0, 15).c_str());
        }
    }
    m_wake.notify_one();
}

void SerialQueue::waitForIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

void SerialQueue::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        if (m_policy == StopPolicy::dropPending) {
            m_jobs.clear();
            if (m_runningCancel) {
                *m_runningCancel = true;
            }
            // Whoever waits for the queue to run dry need not wait for what was dropped.
            if (!m_busy) {
                m_idle.notify_all();
            }
        }
    }
    m_wake.notify_one();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) {
        m_thread.join();
    }
}

bool SerialQueue::hasThread() const
{
    const std::lock_guard lock(m_mutex);
    return m_thread.joinable();
}

void SerialQueue::loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        // A stop that finishes the queue leaves once it has run dry; one that drops it has
        // emptied it already.
        if (m_jobs.empty()) {
            return;
        }
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        const auto cancel = std::make_shared<std::atomic<bool>>(false);
        m_runningCancel = cancel;
        m_busy = true;
        lock.unlock();
        job(*cancel);
        // What the job holds (a snapshot of the history, say) goes here, on this thread.
        job = nullptr;
        lock.lock();
        m_busy = false;
        m_runningCancel.reset();
        if (m_jobs.empty()) {
            m_idle.notify_all();
        }
    }
}

} // namespace pendril
