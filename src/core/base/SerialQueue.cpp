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
        const std::lock_guard lock(m_state->mutex);
        if (m_state->stopping) {
            return;
        }
        m_state->jobs.push_back(std::move(job));
        const std::lock_guard threadLock(m_threadMutex);
        if (!m_thread.joinable()) {
            m_thread = std::thread([state = m_state] { loop(state); });
            // Named from here, so the name is there as soon as post() returns.
            pthread_setname_np(m_thread.native_handle(), m_name.substr(0, 15).c_str());
        }
    }
    m_state->wake.notify_one();
}

void SerialQueue::waitForIdle()
{
    std::unique_lock lock(m_state->mutex);
    m_state->idle.wait(lock, [this] { return m_state->jobs.empty() && !m_state->busy; });
}

void SerialQueue::stop()
{
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
        if (m_policy == StopPolicy::dropPending) {
            m_state->jobs.clear();
            if (m_state->runningCancel) {
                *m_state->runningCancel = true;
            }
            // Whoever waits for the queue to run dry need not wait for what was dropped.
            if (!m_state->busy) {
                m_state->idle.notify_all();
            }
        }
    }
    m_state->wake.notify_one();
    const std::lock_guard threadLock(m_threadMutex);
    if (!m_thread.joinable()) {
        return;
    }
    if (m_thread.get_id() == std::this_thread::get_id()) {
        // A job cannot wait for its own thread: the thread holds what it needs and ends by
        // itself once the queue is done.
        m_thread.detach();
    } else {
        m_thread.join();
    }
}

bool SerialQueue::hasThread() const
{
    const std::lock_guard threadLock(m_threadMutex);
    return m_thread.joinable();
}

void SerialQueue::loop(const std::shared_ptr<State>& state)
{
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->wake.wait(lock, [&state] { return state->stopping || !state->jobs.empty(); });
        // A stop that finishes the queue leaves once it has run dry; one that drops it has
        // emptied it already.
        if (state->jobs.empty()) {
            return;
        }
        Job job = std::move(state->jobs.front());
        state->jobs.pop_front();
        const auto cancel = std::make_shared<std::atomic<bool>>(false);
        state->runningCancel = cancel;
        state->busy = true;
        lock.unlock();
        job(*cancel);
        // What the job holds (a snapshot of the history, say) goes here, on this thread; it may
        // hold the queue itself.
        job = nullptr;
        lock.lock();
        state->busy = false;
        state->runningCancel.reset();
        if (state->jobs.empty()) {
            state->idle.notify_all();
        }
    }
}

} // namespace pendril
