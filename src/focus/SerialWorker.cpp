/*
 * Starts its thread in the constructor; one mutex guards the queue, the stop flag and the running
 * job's cancel flag, which loop() and stop() share.
 */
#include "focus/SerialWorker.h"

#include <pthread.h>

namespace pendril {

SerialWorker::SerialWorker(std::string name)
    : m_name(std::move(name))
    , m_thread([this] { loop(); })
{
}

SerialWorker::~SerialWorker()
{
    stop();
}

void SerialWorker::post(Job job)
{
    {
        const std::lock_guard lock(m_mutex);
        // Once stopping, posts are dropped, so nothing queues after stop() has cleared the queue.
        if (m_stopping) {
            return;
        }
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void SerialWorker::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_jobs.clear();
        if (m_runningCancel) {
            *m_runningCancel = true;
        }
    }
    m_wake.notify_one();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void SerialWorker::loop()
{
    // Thread names hold 15 bytes plus the terminator.
    pthread_setname_np(pthread_self(), m_name.substr(0, 15).c_str());
    for (;;) {
        Job job;
        std::shared_ptr<std::atomic<bool>> cancel;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping) {
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // Each job gets a fresh flag, which stop() raises only while that job runs.
            cancel = m_runningCancel = std::make_shared<std::atomic<bool>>(false);
        }
        // Run unlocked, so post() and stop() never wait on a job.
        job(*cancel);
        const std::lock_guard lock(m_mutex);
        m_runningCancel.reset();
    }
}

} // namespace pendril
